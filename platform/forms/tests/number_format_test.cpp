#include "korva/forms/number_format.h"

#include <gtest/gtest.h>

using korva::forms::format_number;

namespace {

const QLocale kPoint(QLocale::English, QLocale::UnitedStates);
const QLocale kComma(QLocale::German, QLocale::Germany);

// The volts of the output values that tell the format's rules apart.
TEST(NumberFormat, VoltsOfOutputCountsUnderPointAndCommaLocales) {
  struct Case {
    int count;
    const char* point;
    const char* comma;
  };
  const Case cases[] = {
      {0, "0.0 V", "0,0 V"},          {1, "0.0195 V", "0,0195 V"},
      {8, "0.1563 V", "0,1563 V"},    {51, "0.9961 V", "0,9961 V"},
      {64, "1.25 V", "1,25 V"},       {128, "2.5 V", "2,5 V"},
      {255, "4.9805 V", "4,9805 V"},
  };
  for (const Case& c : cases) {
    const double volts = c.count / 51.2;
    EXPECT_EQ(format_number(volts, "0.0### V", kPoint), c.point) << c.count;
    EXPECT_EQ(format_number(volts, "0.0### V", kComma), c.comma) << c.count;
  }
}

TEST(NumberFormat, RoundingCarriesAndSigns) {
  struct Case {
    double value;
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {9.99995, "0.0###", "10.0"},     // the carry runs into the whole part
      {0.00005, "0.0###", "0.0001"},   // a half goes away from zero
      {0.00004999, "0.0###", "0.0"},
      {-0.15625, "0.0###", "-0.1563"},
      {-0.00001, "0.0###", "0.0"},     // no sign on a value shown as zero
      {1.00005, "0.0###", "1.0001"},   // decided on the decimal text, not the binary value
      {123456.5, "0", "123457"},
      {0.5, "#.00", ".50"},
      {7, "000", "007"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_number(c.value, c.format, kPoint), c.text) << c.value << " " << c.format;
}

}  // namespace
