#include "korva/forms/interval.h"

#include <gtest/gtest.h>

#include "korva/automation/runtime_error.h"

using korva::forms::interval_ms;

namespace {

TEST(Interval, SecondsTextBecomesMilliseconds) {
  struct Case {
    const char* text;
    int ms;
  };
  const Case cases[] = {
      {"1", 1000},          {"2.5", 2500},       {"1,5", 1000},      {"10 s", 10000},
      {"2.5e1", 25000},     {"&H10", 16000},     {"abc", 0},         {"", 0},
      {"0.5", 500},         {"0.0625", 62},      {"0.1875", 188},    {"0.0005", 0},
      {"0.0015", 2},        {"-1", -1000},       {" 6 0 ", 60000},
      {"2147483.647", 2147483647},               {"-2147483.648", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(interval_ms(c.text), c.ms) << '"' << c.text << '"';
}

TEST(Interval, OutsideTheLongRangeOrNotFiniteIsOverflow) {
  for (const char* text : {"2147483.648", "2147483.6475", "-2147483.649", "1e300", "1e400", "-1e400"}) {
    SCOPED_TRACE(text);
    try {
      interval_ms(text);
      ADD_FAILURE() << text << " gave no error";
    } catch (const korva::automation::RuntimeError& e) {
      EXPECT_EQ(e.number(), 6) << text;
      EXPECT_EQ(e.description(), "Overflow");
    }
  }
}

}  // namespace
