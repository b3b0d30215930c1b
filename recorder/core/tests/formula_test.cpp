/*
 * Checks how a typed formula becomes numbers. Formula::read turns text into a Formula or throws a
 * FormulaError that carries the problem and its position. The Formula is then worked out either
 * once, from an array of values indexed by signal id plus a time, or over a whole run, where
 * stored counts first become the units shown. The tests cover precedence, undefined results, error
 * positions, the limits on length and nesting, and signals a run lacks.
 */
#include "korva/recorder/formula.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "korva/recorder/quantity.h"

namespace korva::recorder {
namespace {

// Signal ids double as indexes into the value array; outputs are numbered straight after the
// inputs, so out1 is kInputCount.
constexpr int kTemp = 0, kLight = 1, kV = 3, kExt1 = 4, kOut1 = kInputCount;

// Values worked by hand with v = 2, light = 100, temp = -3, ext1 = 0.5, out1 = 4,
// t = 1.5.
TEST(Formula, ReadsAndWorksOutTheLessonsFormulas) {
  std::array<double, kSignalCount> at{};
  at[kV] = 2, at[kLight] = 100, at[kTemp] = -3, at[kExt1] = 0.5, at[kOut1] = 4;
  struct Row {
    const char* text;
    double value;
  };
  // Subtraction and division group from the left, so 10 - 4 - 3 is 3. Powers group from the right,
  // so 2 ^ 3 ^ 2 is 2 ^ 9 = 512, and bind tighter than a leading sign, so -2 ^ 2 is -4. Names are
  // read in either case, log is to base 10, and a comma between digits is a decimal point.
  const Row rows[] = {
      {"v / 1000", 0.002},
      {"  v*v/ 470 ", 4.0 / 470},
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"10 - 4 - 3", 3},
      {"24 / 4 / 2", 3},
      {"2 ^ 3 ^ 2", 512},
      {"-2 ^ 2", -4},
      {"(-2) ^ 2", 4},
      {"2 ^ -1", 0.5},
      {"--v", 2},
      {"+v - -v", 4},
      {"-temp * 2", 6},
      {"sqrt(light)", 10},
      {"ln(exp(v))", 2},
      {"log(light)", 2},
      {"abs(temp)", 3},
      {"sin(pi / 2) + cos(0)", 2},
      {"SQRT(Light)", 10},
      {"0.5 * .5 * 1e1 * 2E-1 * 1.5e+0", 0.75},
      {"0,5 * light", 50},
      {"ext1 * out1 + t", 3.5},
      {"light / (v - 1) ^ 2", 100},
      {"v * (5 - v) * 1e3 / (v + 1)", 2000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Formula f = Formula::read(row.text);
    EXPECT_NEAR(f.value(at.data(), 1.5), row.value, 1e-12);
  }
  // Ids come in order of first appearance, not by number, and a signal named twice is listed once.
  EXPECT_EQ(Formula::read("v * light + v + out1").signal_ids(), (std::vector<int>{kV, kLight, kOut1}));
  // The time t and the constant pi are not signals, so a run can't lack them.
  EXPECT_TRUE(Formula::read("t * pi + 2").signal_ids().empty());
}

// Where the formula is undefined the value is NaN, never an infinity.
TEST(Formula, IsNotANumberWhereItIsUndefined) {
  std::array<double, kSignalCount> at{};
  at[kV] = 0, at[kTemp] = -4;
  // Checking only the final result for infinity would not do: with v = 0, 1 / (1 / v) goes through
  // an infinity and back to a plain 0 in floating point, yet it must be NaN.
  for (const char* text : {"sqrt(temp)", "ln(v)", "log(temp)", "1 / v", "temp ^ 0.5", "exp(1000)", "v / v",
                           "1 / (1 / v)", "10 ^ 400 - 10 ^ 400", "v ^ -1"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(std::isnan(Formula::read(text).value(at.data(), 0)));
  }
}

// A formula that cannot be read says what and where (the character, from 0).
TEST(Formula, SaysWhatIsWrongAndWhere) {
  struct Row {
    const char* text;
    std::size_t position;
    const char* problem;
  };
  // An unclosed parenthesis is reported where it opens, so sqrt(v gives 4, and a bad number where
  // it starts, so 2 * 1e+ gives 4. A formula cut short is reported just past its end.
  const Row rows[] = {
      {"", 0, "The formula is empty."},
      {"   ", 0, "The formula is empty."},
      {"v +", 3, "The formula ends where a number, a signal or a parenthesis is expected."},
      {"v * * 2", 4, "A number, a signal or an opening parenthesis is expected here."},
      {"2v", 1, "An operator (+ - * / ^) is expected here."},
      {"v 2", 2, "An operator (+ - * / ^) is expected here."},
      {"(v + 1", 0, "This parenthesis is never closed."},
      {"sqrt(v", 4, "This parenthesis is never closed."},
      {"(v + 1 2)", 7, "A closing parenthesis or an operator is expected here."},
      {"v + 1)", 5, "This closing parenthesis has no opening one."},
      {"volts * 2", 0, "This name is no signal, function or constant the recorder knows."},
      {"2 * ext9", 4, "This name is no signal, function or constant the recorder knows."},
      {"sqrt v", 5, "A function needs its argument in parentheses, as in sqrt(v)."},
      {"v # 2", 2, "This character cannot be in a formula."},
      {"I = v / 1000", 2, "Write only what follows the = sign: the column's name has a field of its own."},
      {"2 * $v", 4, "This character cannot be in a formula."},
      {"v * 2\xc2\xb0", 5, "This character cannot be in a formula."},
      {"1e", 0, "This number's exponent has no digits."},
      {"2 * 1e+", 4, "This number's exponent has no digits."},
      {"1e999", 0, "This number is too large."},
      {"1.2.3", 0, "This number cannot be read."},
      {"1,5,2", 0, "This number cannot be read."},
      // A comma is a decimal comma only with a digit after it.
      {"1,+2", 0, "This number cannot be read."},
      {"2 * 1, ", 4, "This number cannot be read."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    try {
      Formula::read(row.text);
      ADD_FAILURE() << "read";
    } catch (const FormulaError& e) {
      EXPECT_EQ(e.problem(), row.problem);
      EXPECT_EQ(e.position(), row.position);
      // The message counts characters from 1 for people while position() counts from 0: position 3
      // reads as character 4.
      EXPECT_NE(std::string(e.what()).find("character " + std::to_string(row.position + 1)), std::string::npos);
    }
  }
}

// A formula's length and nesting are bounded: deep nesting is refused at the
// place it goes too deep, not read until the stack runs out.
TEST(Formula, RefusesWhatIsTooLongOrTooDeep) {
  // One level past the limit, so each text below is the shallowest of its kind that must be
  // refused.
  const int deep = Formula::kMostNesting + 1;
  for (const std::string& text : {std::string(deep, '(') + "1" + std::string(deep, ')'), std::string(deep, '-') + "1",
                                  [&] {
                                    std::string s;
                                    for (int i = 0; i < deep; ++i) s += "sqrt(";
                                    return s + "1" + std::string(deep, ')');
                                  }(),
                                  [&] {
                                    std::string s = "2";
                                    // Powers group from the right, so each further ^2 nests one
                                    // level deeper although no parenthesis is written.
                                    for (int i = 0; i < deep; ++i) s += "^2";
                                    return s;
                                  }()}) {
    SCOPED_TRACE(text);
    try {
      Formula::read(text);
      ADD_FAILURE() << "read";
    } catch (const FormulaError& e) {
      EXPECT_EQ(e.problem(), "The formula is nested too deeply.");
    }
  }
  EXPECT_NO_THROW(Formula::read(std::string(Formula::kMostNesting, '(') + "1" + std::string(Formula::kMostNesting, ')')));
  // Each step adds two characters and one to the value, so the value is size / 2 + 1: "1+1+1" has
  // size 5 and gives 5 / 2 + 1 = 3.
  std::string sum = "1";
  while (sum.size() + 2 <= Formula::kMostLength) sum += "+1";
  // The sum names no signal, so no value array is needed and a null pointer will do.
  EXPECT_EQ(Formula::read(sum).value(nullptr, 0), static_cast<double>(sum.size() / 2 + 1));
  // The longest formula taken is the whole of the limit.
  ASSERT_EQ((sum + " ").size(), Formula::kMostLength);
  EXPECT_NO_THROW(Formula::read(sum + " "));
  // The sum is one character short of the limit, so two more make it one too long.
  EXPECT_THROW(Formula::read(sum + "+1"), FormulaError);
}

// A column per sample of a run, its signals in the units they are shown in; a run
// without a signal the formula names gets no values.
TEST(Formula, GivesAValuePerSampleInTheShownUnits) {
  recorder::Run run("RC", {kV, kLight});
  // Each row holds one count per column in the order the run was given its signals: v, then light.
  const std::uint8_t rows[][2] = {{0, 10}, {51, 20}, {255, 255}};
  // The samples fall at 0, 0.5 and 1 s, which gives light / t its values: 10 / 0, 20 / 0.5 = 40
  // and 255 / 1.
  for (int i = 0; i < 3; ++i) run.append(i * 0.5, rows[i]);
  Quantities quantities{};
  quantities[kV] = Quantity::of(Unit::Volts);
  // A current through 1 kOhm in mA, and light in counts over time.
  auto values = Formula::read("v / 1000 * 1000").values(run, quantities);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_DOUBLE_EQ(values[0], 0);
  EXPECT_DOUBLE_EQ(values[1], 51 / kCountsPerVolt);
  EXPECT_DOUBLE_EQ(values[2], 255 / kCountsPerVolt);
  values = Formula::read("light / t").values(run, quantities);
  EXPECT_TRUE(std::isnan(values[0])) << "10 / 0";
  EXPECT_DOUBLE_EQ(values[1], 40);
  EXPECT_DOUBLE_EQ(values[2], 255);

  const Formula other = Formula::read("v + temp");
  // The id of the missing signal is returned, and 0 is a real id (temp), so a run that lacks
  // nothing is told by -1.
  EXPECT_EQ(other.missing_in(run), kTemp);
  for (const double v : other.values(run, quantities)) EXPECT_TRUE(std::isnan(v));
  EXPECT_EQ(Formula::read("v + light").missing_in(run), -1);
}

}  // namespace
}  // namespace korva::recorder
