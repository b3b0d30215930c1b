/*
 * Checks how numbers are written for people, in the C locale and in German. The functions differ
 * in what sets the digits: a count of significant digits, a fixed number of decimals, or a most
 * number of decimals with trailing zeros dropped. Another works out how many decimals a step
 * between values needs. Rounding, negative zero and the choice of an exponent are where they are
 * easiest to break.
 */
#include "korva/recorder/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace korva::recorder {
namespace {

struct Case {
  double value;
  int digits;
  const char* c;   // in the C locale
  const char* de;  // in German
};

class Significant : public ::testing::TestWithParam<Case> {};

TEST_P(Significant, DigitsByMagnitudeInTheLocale) {
  const Case& k = GetParam();
  QLocale de(QLocale::German, QLocale::Germany);
  // Without this option German would group the digits, writing 123456 as 123.456.
  de.setNumberOptions(QLocale::OmitGroupSeparator);
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::OmitGroupSeparator);
  EXPECT_EQ(significant(k.value, k.digits, c).toStdString(), k.c) << k.value << " to " << k.digits;
  EXPECT_EQ(significant(k.value, k.digits, de).toStdString(), k.de) << k.value << " to " << k.digits;
}

// Trailing zeros go after rounding: 9.9996 to 4 digits becomes 10.00 and then 10. Small values
// take an exponent below 0.0001, which itself is still written out.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Significant,
    ::testing::Values(Case{0.00772505, 3, "0.00773", "0,00773"},   // a selection's bound
                      Case{10.0, 4, "10", "10"},                    // a rate, not "10.0000"
                      Case{4.91476, 3, "4.91", "4,91"},
                      Case{9.9996, 4, "10", "10"},                  // rounds up a place
                      Case{0.5, 4, "0.5", "0,5"},
                      Case{-3.5, 4, "-3.5", "-3,5"},
                      Case{-0.00001, 2, "-1e-05", "-1E-05"},
                      Case{-0.0000001, 2, "-1e-07", "-1E-07"},
                      Case{123456, 4, "123456", "123456"},         // whole digits kept, no exponent
                      Case{2.5e9, 3, "2.5e+09", "2,5E+09"},
                      Case{1.25e-5, 3, "1.25e-05", "1,25E-05"},
                      Case{0.0001, 3, "0.0001", "0,0001"},
                      Case{0.0, 4, "0", "0"},
                      Case{-0.0, 4, "0", "0"},
                      Case{1000, 5, "1000", "1000"}));             // no thousands separator

// NaN and infinity have no magnitude to count digits from, so the locale's own spelling is
// expected.
TEST(Significant, NotANumberIsNotDigits) {
  const QLocale c = QLocale::c();
  EXPECT_EQ(significant(std::numeric_limits<double>::quiet_NaN(), 4, c), c.toString(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(significant(std::numeric_limits<double>::infinity(), 4, c), c.toString(std::numeric_limits<double>::infinity()));
}

// The decimals are the fewest whose last place is no larger than the step, give or take a hair:
// 0.011 needs 2 but 0.0097 needs 3, while 0.000999 still counts as 0.001 and gets 3. The sign is
// ignored, a step of 0 gets none, and 1e-15 stops at 9.
TEST(DecimalsFor, TellApartValuesOneStepApart) {
  const struct {
    double step;
    int decimals;
  } cases[] = {{1.0 / 51.2, 2},  // volts from counts
               {0.1, 1},         // 10 samples a second
               {0.0999999, 1},   // a mean interval a hair under 0.1 s
               {0.000999, 3},    // a thousand a second, a little late
               {0.0195, 2},      {0.011, 2}, {0.0097, 3},
               {0.01, 2},        {0.0007, 4}, {0.8, 1}, {1, 0}, {50, 0}, {0, 0}, {-0.01, 2}, {1e-15, 9}};
  for (const auto& k : cases) EXPECT_EQ(decimals_for(k.step), k.decimals) << k.step;
}

TEST(Fixed, KeepsItsDecimalsAndNeverMinusZero) {
  QLocale de(QLocale::German, QLocale::Germany);
  de.setNumberOptions(QLocale::OmitGroupSeparator);
  EXPECT_EQ(fixed(2.5, 3, de), "2,500");
  // Rounding leaves nothing of the value, so its minus sign must go too; -0.006 below still rounds
  // to a hundredth and keeps its sign.
  EXPECT_EQ(fixed(-0.0001, 2, de), "0,00");
  EXPECT_EQ(fixed(-0.006, 2, de), "-0,01");
  EXPECT_EQ(fixed(1234.5, 1, QLocale::c()), "1234.5");
  EXPECT_EQ(fixed(7, 0, QLocale::c()), "7");
}

TEST(Plain, AFieldsValueWithoutTheZerosAfterIt) {
  QLocale de(QLocale::German, QLocale::Germany);
  de.setNumberOptions(QLocale::OmitGroupSeparator);
  const QLocale c = QLocale::c();
  const struct {
    double value;
    int decimals;
    const char *c, *de;
  } cases[] = {{10, 4, "10", "10"},          {0.5, 2, "0.5", "0,5"},     {0.0003, 4, "0.0003", "0,0003"},
               {0.00004, 4, "0", "0"},       {1e7, 2, "10000000", "10000000"}, {2.25, 1, "2.3", "2,3"},
               {-0.00001, 3, "0", "0"},      {1000, 0, "1000", "1000"}};
  for (const auto& k : cases) {
    EXPECT_EQ(plain(k.value, k.decimals, c).toStdString(), k.c) << k.value;
    EXPECT_EQ(plain(k.value, k.decimals, de).toStdString(), k.de) << k.value;
  }
}

}  // namespace
}  // namespace korva::recorder
