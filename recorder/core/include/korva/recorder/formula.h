// A calculated column's formula: read once, then evaluated at every sample of a
// run over its signals in the units they are shown in.
//
//   Formula f = Formula::read("v / 1000 * 1e3");       // throws FormulaError
//   std::vector<double> current = f.values(run, quantities);
//
// What a formula may hold: numbers (2, 0.5, 1e-3, and 0,5 with a decimal comma),
// the signals by the recorder's names (temp, light, r, v, ext1 to ext4, out1,
// out2), t for the sample's time in seconds, pi, + - * / ^ (a power, right to
// left: 2^3^2 is 2^9), parentheses, a minus or plus before a term (-v^2 is
// -(v^2)), and the functions sqrt ln log (base 10) exp sin cos abs (radians) with
// their argument in parentheses. Nothing else: no assignment, no other names, no
// file or program is reached, and a formula's length and nesting are bounded.
//
// A value is a number wherever the formula is defined; where it is not (a root of
// a negative number, a logarithm of zero, a division by zero, an overflow) it is
// NaN, which the graph shows as a gap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "korva/recorder/export.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

// A formula that cannot be read: `problem` says what is wrong in an English
// sentence (its translations under kTextContext), `position` the character (from
// 0, counted in bytes of the UTF-8 text) where it was found; what() holds both.
class FormulaError : public std::runtime_error {
 public:
  FormulaError(std::string problem, std::size_t position);
  const std::string& problem() const { return problem_; }
  std::size_t position() const { return position_; }
  static constexpr const char* kTextContext = "korva::recorder::Formula";

 private:
  std::string problem_;
  std::size_t position_;
};

class Formula {
 public:
  static constexpr std::size_t kMostLength = 1000;  // characters
  static constexpr int kMostNesting = 64;           // parentheses, functions and signs within each other

  // Throws FormulaError.
  static Formula read(std::string_view text);

  // The signals the formula names (signal indices, each once, in the order first named).
  const std::vector<int>& signal_ids() const { return signals_; }
  // The first signal the formula names that `run` did not take, or -1.
  int missing_in(const Run& run) const;

  // The value at one point: `signal_values[s]` is signal s's value in its shown
  // unit (only the named signals are read), `t` the time.
  double value(const double* signal_values, double t) const;
  // A value per sample of `run`, signals in the units of `quantities`; every value
  // NaN when the run lacks a signal the formula names.
  std::vector<double> values(const Run& run, const Quantities& quantities) const;

 private:
  enum class Op : std::uint8_t { Number, Signal, Time, Add, Sub, Mul, Div, Pow, Neg, Sqrt, Ln, Log, Exp, Sin, Cos, Abs };
  struct Step {
    Op op;
    double number = 0;  // a Number's value
    int signal = 0;     // a Signal's index
  };
  friend class FormulaReader;
  std::vector<Step> program_;  // in postfix order, evaluated on a stack
  std::vector<int> signals_;
  std::size_t depth_ = 0;      // the stack the program needs
};

}  // namespace korva::recorder
