/*
 * Turns the text of a formula into a postfix program and runs that program against recorded
 * samples. Reading checks the whole text first and reports a problem with its position, so
 * evaluation needs no error path and marks an undefined result as NaN. While steps are written,
 * the reader also notes which signals occur and how deep the value stack gets. Evaluation sizes
 * its stack from that depth, and the whole-run pass uses the signal list to find the columns it
 * needs.
 */
#include "korva/recorder/formula.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "korva/recorder/quantity.h"

namespace korva::recorder {

// `position` counts from zero and the message from one: position 4 reads "at character 5". The
// base class is built before the members, so `problem` is still whole when the message copies it,
// and only then moved.
FormulaError::FormulaError(std::string problem, std::size_t position)
    : std::runtime_error(problem + " (at character " + std::to_string(position + 1) + ")"),
      problem_(std::move(problem)),
      position_(position) {}

// Reads by recursive descent, one function per level of precedence, writing the
// program in postfix order as it goes:
//   sum     = product { ("+" | "-") product }
//   product = signed { ("*" | "/") signed }
//   signed  = ("-" | "+") signed | power
//   power   = primary [ "^" signed ]
//   primary = number | name | function "(" sum ")" | "(" sum ")"
class FormulaReader {
 public:
  explicit FormulaReader(std::string_view text) : text_(text) {}

  Formula read() {
    if (text_.size() > Formula::kMostLength) {
      throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula", "A formula may be at most 1000 characters long."),
                         Formula::kMostLength);
    }
    skip_space();
    if (at_ == text_.size()) {
      throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula", "The formula is empty."), 0);
    }
    // "I = v / 1000": the column's name is in a field of its own.
    if (const std::size_t equals = text_.find('='); equals != std::string_view::npos) {
      // Searched for in the whole text before any parsing, so this message comes ahead of whatever
      // else is wrong in the formula.
      throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula",
                                           "Write only what follows the = sign: the column's name has a field of its own."),
                         equals);
    }
    // sum() stops without complaint at the first character that cannot continue an expression, so
    // text left over here is an error: "2 v" stops at the v.
    sum();
    skip_space();
    if (at_ < text_.size()) {
      if (text_[at_] == ')') {
        throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula", "This closing parenthesis has no opening one."),
                           at_);
      }
      if (!is_formula_character(text_[at_])) unknown_character();
      throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula", "An operator (+ - * / ^) is expected here."),
                         at_);
    }
    // The formula is moved out, so a reader serves for one read() only.
    return std::move(formula_);
  }

 private:
  using Op = Formula::Op;

  void skip_space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  // Even when it returns false, the spaces before the next character are gone: callers rely on
  // this to report at_ as the place of the unexpected character.
  bool take(char c) {
    skip_space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Each step takes `pops` values off the stack and leaves one, so the height after it is known
  // while reading. For 1+2*3 the heights are 1, 2, 3, 2, 1 and depth_ ends at 3. Operands must be
  // emitted before their operator, or the height would fall below zero and wrap.
  void emit(Op op, int pops, double number = 0, int signal = 0) {
    formula_.program_.push_back({op, number, signal});
    height_ = height_ + 1 - pops;
    formula_.depth_ = std::max(formula_.depth_, height_);
  }
  // Every way the grammar calls itself again (parentheses, function arguments, signs, exponents)
  // passes through here, which bounds the call stack. The caller lowers nesting_ once the inner
  // part is read; after a throw the reader is abandoned, so the count no longer matters.
  void enter(std::size_t where) {
    if (++nesting_ > Formula::kMostNesting) {
      throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula", "The formula is nested too deeply."), where);
    }
  }

  // Emitting inside the loop groups from the left: 8-3-2 becomes 8 3 - 2 -, which is 3.
  void sum() {
    product();
    for (;;) {
      if (take('+')) {
        product();
        emit(Op::Add, 2);
      } else if (take('-')) {
        product();
        emit(Op::Sub, 2);
      } else {
        return;
      }
    }
  }
  void product() {
    signed_term();
    for (;;) {
      if (take('*')) {
        signed_term();
        emit(Op::Mul, 2);
      } else if (take('/')) {
        signed_term();
        emit(Op::Div, 2);
      } else {
        return;
      }
    }
  }
  // The sign is emitted after the whole power, so -2^2 is -(2^2) = -4. A plus sign leaves no step
  // in the program.
  void signed_term() {
    skip_space();
    const std::size_t where = at_;
    if (take('-')) {
      enter(where);
      signed_term();
      --nesting_;
      emit(Op::Neg, 1);
    } else if (take('+')) {
      enter(where);
      signed_term();
      --nesting_;
    } else {
      power();
    }
  }
  // The exponent is read by signed_term(), which comes back here for a further ^: powers group
  // from the right, 2^3^2 being 2^9 = 512, and 2^-1 needs no parentheses.
  void power() {
    primary();
    skip_space();
    const std::size_t where = at_;
    if (take('^')) {
      enter(where);
      signed_term();
      --nesting_;
      emit(Op::Pow, 2);
    }
  }
  void primary() {
    skip_space();
    const std::size_t where = at_;
    if (at_ == text_.size()) {
      throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula",
                                           "The formula ends where a number, a signal or a parenthesis is expected."),
                         at_);
    }
    const char c = text_[at_];
    if (c == '(') {
      ++at_;
      enter(where);
      sum();
      --nesting_;
      if (!take(')')) missing_parenthesis(where);
      return;
    }
    if (is_digit(c) || (c == '.' && at_ + 1 < text_.size() && is_digit(text_[at_ + 1]))) return number();
    if (is_letter(c)) return name();
    if (c == ')' || c == '+' || c == '*' || c == '/' || c == '^' || c == '-') {
      throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula",
                                           "A number, a signal or an opening parenthesis is expected here."),
                         at_);
    }
    unknown_character();
  }
  [[noreturn]] void unknown_character() {
    throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula", "This character cannot be in a formula."), at_);
  }
  static bool is_formula_character(char c) {
    return is_digit(c) || is_letter(c) || std::string_view("()+-*/^., \t").find(c) != std::string_view::npos;
  }
  // With text remaining, as in "(1 2", the error points at the 2; at the end of the text, as in
  // "(1+2", it points back at the opening parenthesis.
  [[noreturn]] void missing_parenthesis(std::size_t opened) {
    skip_space();
    if (at_ < text_.size()) {
      throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula",
                                           "A closing parenthesis or an operator is expected here."),
                         at_);
    }
    throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula", "This parenthesis is never closed."), opened);
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

  // Digits with a decimal point or comma and an exponent: 12, 0.5, .5, 0,5, 1e-3.
  void number() {
    // `digits` is a rewritten copy for the conversion, while at_ and start stay positions in the
    // original text.
    const std::size_t start = at_;
    std::string digits;
    auto run_of_digits = [&] {
      while (at_ < text_.size() && is_digit(text_[at_])) digits += text_[at_++];
    };
    run_of_digits();
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == ',')) {
      // A comma is a decimal comma only between digits: functions take one argument,
      // so a comma has no other meaning.
      const bool point = text_[at_] == '.';
      // "0,5" is copied as "0.5". In "5," the comma is left unread and refused after the
      // conversion.
      if (point || (at_ + 1 < text_.size() && is_digit(text_[at_ + 1]) && !digits.empty())) {
        digits += '.';
        ++at_;
        run_of_digits();
      }
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      // at_ moves past the e only once a digit is known to follow it or its sign.
      std::size_t look = at_ + 1;
      if (look < text_.size() && (text_[look] == '+' || text_[look] == '-')) ++look;
      if (look >= text_.size() || !is_digit(text_[look])) {
        throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula", "This number's exponent has no digits."),
                           start);
      }
      digits += 'e';
      digits.append(text_.substr(at_ + 1, look - at_ - 1));
      at_ = look;
      run_of_digits();
    }
    double value = 0;
    // from_chars pays no heed to the locale and accepts only a point, hence the rewriting above. A
    // number such as 1e400 comes back as out of range.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
      throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula", "This number is too large."), start);
    }
    // Catches a second decimal sign: 1.2.3 has been read as 1.2 with ".3" left over.
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == ',')) {
      throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula", "This number cannot be read."), start);
    }
    emit(Op::Number, 0, value);
  }

  void name() {
    const std::size_t start = at_;
    std::string word;
    while (at_ < text_.size() && (is_letter(text_[at_]) || is_digit(text_[at_]))) {
      // Lower-cased so that SQRT( and sqrt( are the same function; names of signals are looked up
      // in lower case too.
      word += static_cast<char>(text_[at_] >= 'A' && text_[at_] <= 'Z' ? text_[at_] - 'A' + 'a' : text_[at_]);
      ++at_;
    }
    static constexpr std::pair<std::string_view, Op> kFunctions[] = {
        {"sqrt", Op::Sqrt}, {"ln", Op::Ln}, {"log", Op::Log}, {"exp", Op::Exp},
        {"sin", Op::Sin},   {"cos", Op::Cos}, {"abs", Op::Abs}};
    // Functions are matched before t, pi and the signals, so a function's word without parentheses
    // is an error and never a signal.
    for (const auto& [function, op] : kFunctions) {
      if (word != function) continue;
      skip_space();
      const std::size_t opened = at_;
      if (!take('(')) {
        throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula",
                                             "A function needs its argument in parentheses, as in sqrt(v)."),
                           at_);
      }
      enter(start);
      sum();
      --nesting_;
      if (!take(')')) missing_parenthesis(opened);
      emit(op, 1);
      return;
    }
    if (word == "t") return emit(Op::Time, 0);
    if (word == "pi") return emit(Op::Number, 0, std::numbers::pi);
    const auto signal = signal_index(word);
    if (!signal) {
      throw FormulaError(QT_TRANSLATE_NOOP("korva::recorder::Formula",
                                           "This name is no signal, function or constant the recorder knows."),
                         start);
    }
    // Each signal is listed once, in order of first use: v*v lists v a single time but still emits
    // two Signal steps.
    if (std::find(formula_.signals_.begin(), formula_.signals_.end(), *signal) == formula_.signals_.end()) {
      formula_.signals_.push_back(*signal);
    }
    emit(Op::Signal, 0, 0, *signal);
  }

  // Only a view: the caller's text must outlive the reader.
  std::string_view text_;
  std::size_t at_ = 0;
  int nesting_ = 0;
  // Values on the stack after the steps emitted so far; the formula's depth_ keeps its peak.
  std::size_t height_ = 0;
  Formula formula_;
};

Formula Formula::read(std::string_view text) { return FormulaReader(text).read(); }

// Gives the first signal, in order of first use, that the run has no column for, or -1 when it has
// them all.
int Formula::missing_in(const Run& run) const {
  for (const int s : signals_) {
    if (!run.column_of(s)) return s;
  }
  return -1;
}

namespace {

// Infinity becomes NaN at the step where it arises; otherwise 1/(1/0) would come out as an
// ordinary 0.
double defined(double v) { return std::isfinite(v) ? v : NAN; }

}  // namespace

// `signal_values` is indexed by signal number, not by order in the formula, and must reach every
// signal the program names.
double Formula::value(const double* signal_values, double t) const {
  // The programs are short and their stack is known: on the stack of the call.
  constexpr std::size_t kOnStack = 256;
  std::array<double, kOnStack> small;
  std::vector<double> large;
  double* stack = small.data();
  if (depth_ > kOnStack) {
    large.resize(depth_);
    stack = large.data();
  }
  // `top` counts the values held. A two-operand step lowers it first, so the right operand is at
  // stack[top] and the left one, which the result replaces, just below: for 8-3, stack[0] -
  // stack[1].
  std::size_t top = 0;
  for (const Step& step : program_) {
    switch (step.op) {
      case Op::Number: stack[top++] = step.number; break;
      case Op::Signal: stack[top++] = signal_values[step.signal]; break;
      case Op::Time: stack[top++] = t; break;
      case Op::Add: --top, stack[top - 1] = defined(stack[top - 1] + stack[top]); break;
      case Op::Sub: --top, stack[top - 1] = defined(stack[top - 1] - stack[top]); break;
      case Op::Mul: --top, stack[top - 1] = defined(stack[top - 1] * stack[top]); break;
      case Op::Div: --top, stack[top - 1] = defined(stack[top - 1] / stack[top]); break;
      case Op::Pow: --top, stack[top - 1] = defined(std::pow(stack[top - 1], stack[top])); break;
      case Op::Neg: stack[top - 1] = -stack[top - 1]; break;
      case Op::Sqrt: stack[top - 1] = defined(std::sqrt(stack[top - 1])); break;
      case Op::Ln: stack[top - 1] = defined(std::log(stack[top - 1])); break;
      case Op::Log: stack[top - 1] = defined(std::log10(stack[top - 1])); break;
      case Op::Exp: stack[top - 1] = defined(std::exp(stack[top - 1])); break;
      case Op::Sin: stack[top - 1] = defined(std::sin(stack[top - 1])); break;
      case Op::Cos: stack[top - 1] = defined(std::cos(stack[top - 1])); break;
      case Op::Abs: stack[top - 1] = std::abs(stack[top - 1]); break;
    }
  }
  // An empty program leaves top at 0 and gives NaN. The last check also covers a formula that is a
  // bare signal or time, whose step is not checked above.
  return top == 1 ? defined(stack[0]) : NAN;
}

std::vector<double> Formula::values(const Run& run, const Quantities& quantities) const {
  std::vector<double> out(run.size(), NAN);
  // With a column missing every value stays NaN; past this line column_of() has an answer for each
  // signal in the list.
  if (missing_in(run) >= 0) return out;
  // A count is a byte: each named signal's 256 values in its unit, looked up.
  struct Named {
    int signal;
    Column column;
    std::array<double, 256> value;
  };
  std::vector<Named> named;
  for (const int s : signals_) {
    Named n{s, *run.column_of(s), {}};
    for (int count = 0; count < 256; ++count) n.value[count] = quantities[s].value(count);
    named.push_back(n);
  }
  // Slots of signals the formula does not name stay 0 and are not read. One array serves all
  // samples, since each named slot is overwritten before every evaluation.
  std::array<double, kSignalCount> at{};
  for (std::size_t i = 0; i < run.size(); ++i) {
    for (const Named& n : named) at[n.signal] = n.value[run.count(i, n.column)];
    out[i] = value(at.data(), run.time(i));
  }
  return out;
}

}  // namespace korva::recorder
