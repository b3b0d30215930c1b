/*
 * Checks the axis that nice_ticks lays over a data range, and the texts made from it. A table of
 * cases goes through one parameterized test that compares step, ends and labels. Separate tests
 * cover locales, bounds that are not finite and the largest doubles; these last run in child
 * processes, so that a calculation without an end cannot hang the run.
 */
#include "korva/recorder/ticks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace korva::recorder {
namespace {

struct Case {
  const char* what;
  double low, high;
  double from, to, step;
  std::vector<const char*> labels;  // in the C locale; empty: not checked
};

class NiceTicks : public ::testing::TestWithParam<Case> {};

TEST_P(NiceTicks, StepOf125TimesAPowerOfTenOverWholeTicks) {
  const Case& c = GetParam();
  const Ticks t = nice_ticks(c.low, c.high);
  EXPECT_DOUBLE_EQ(t.step, c.step) << c.what;
  // The ends may be off in their last bits, so the tolerance scales with the step: 5e-8 for a step
  // of 50, 2e-19 for one of 2e-10.
  EXPECT_NEAR(t.from, c.from, c.step * 1e-9) << c.what;
  EXPECT_NEAR(t.to, c.to, c.step * 1e-9) << c.what;
  // The range holds the data and is whole ticks, at most 8 steps.
  EXPECT_LE(t.from, c.low) << c.what;
  EXPECT_GE(t.to, c.high) << c.what;
  // Eight steps have nine ticks, since both ends count.
  EXPECT_LE(t.count(), 9u) << c.what;
  if (c.labels.empty()) return;
  std::vector<QString> labels;
  for (std::size_t i = 0; i < t.count(); ++i) labels.push_back(t.label(t.at(i), QLocale::c()));
  ASSERT_EQ(labels.size(), c.labels.size()) << c.what;
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i], c.labels[i]) << c.what << " tick " << i;
}

// 0 to 5.1 takes a step of 1 because 0.5 would need 11 steps. A range of zero width is widened to
// both sides: 128 becomes 115 to 145.
INSTANTIATE_TEST_SUITE_P(
    Ranges, NiceTicks,
    ::testing::Values(
        Case{"a 2 s run", 0, 1.99, 0, 2, 0.5, {"0.0", "0.5", "1.0", "1.5", "2.0"}},
        Case{"counts 0 to 255", 0, 255, 0, 300, 50, {"0", "50", "100", "150", "200", "250", "300"}},
        Case{"counts with the old margin", -12.8, 267.8, -50, 300, 50, {}},
        Case{"volts 0 to 5", 0, 5, 0, 5, 1, {"0", "1", "2", "3", "4", "5"}},
        Case{"negative", -3.7, -0.2, -4, 0, 0.5, {}},
        Case{"across zero", -0.3, 0.7, -0.4, 0.8, 0.2, {"-0.4", "-0.2", "0.0", "0.2", "0.4", "0.6", "0.8"}},
        Case{"tiny", 0, 1e-9, 0, 1e-9, 2e-10, {"0.0e+00", "2.0e-10", "4.0e-10", "6.0e-10", "8.0e-10", "1.0e-09"}},
        Case{"huge", 0, 1e9, 0, 1e9, 2e8, {"0.0e+00", "2.0e+08", "4.0e+08", "6.0e+08", "8.0e+08", "1.0e+09"}},
        Case{"zero width at 128", 128, 128, 115, 145, 5, {"115", "120", "125", "130", "135", "140", "145"}},
        Case{"zero width at 0", 0, 0, -1, 1, 0.5, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        Case{"a 52-step sweep of 0 to 5.1 V", 0, 5.1, 0, 6, 1, {}},
        Case{"tenths that are not exact in binary", 0.1, 0.7, 0.1, 0.7, 0.1,
             {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7"}},
        Case{"backwards", 255, 0, 0, 300, 50, {}}));

TEST(NiceTicks, LabelsAndReadingsUseTheLocalesDecimalSeparator) {
  const Ticks t = nice_ticks(0, 1.99);
  const QLocale german(QLocale::German, QLocale::Germany);
  EXPECT_EQ(t.label(t.at(1), german), "0,5");
  EXPECT_EQ(t.label(t.at(1), QLocale(QLocale::French, QLocale::France)), "0,5");
  EXPECT_EQ(t.label(t.at(1), QLocale(QLocale::English, QLocale::UnitedKingdom)), "0.5");
  // A reading is one digit finer than the ticks, not every digit of a double.
  EXPECT_EQ(t.reading(0.00772505, german), "0,01");
  // The digits follow the step, not the range: 4.91476 lies beyond the last tick at 2 and still
  // gets two decimals.
  EXPECT_EQ(t.reading(4.91476, german), "4,91");
}

TEST(NiceTicks, ARangeThatIsNotANumberBecomesZeroToOne) {
  const Ticks t = nice_ticks(NAN, INFINITY);
  EXPECT_EQ(t.from, 0);
  EXPECT_EQ(t.to, 1);
  EXPECT_TRUE(std::isfinite(t.step));
}

// A range out to the largest doubles (a session whose times are 1e308) gets
// finite ticks at once; before, every step overflowed and none was ever taken.
TEST(NiceTicks, ARangeOutToTheLargestDoublesGetsFiniteTicks) {
  const double most = std::numeric_limits<double>::max();
  // From -most to most is wider than a double can hold, and rounding outward can overflow too:
  // four steps of 5e307 make 2e308.
  for (const auto& [low, high] : {std::pair{0.0, most}, std::pair{-most, most}, std::pair{-most, 0.0},
                                  std::pair{1e307, 1.7e308}}) {
    // The alarm kills a child that is still busy after 5 seconds, which fails the exit code. The
    // pattern is matched against stderr and takes a single digit, so 12 ticks would fail.
    EXPECT_EXIT(
        {
          alarm(5);
          const Ticks t = nice_ticks(low, high);
          const bool finite = std::isfinite(t.from) && std::isfinite(t.to) && std::isfinite(t.step);
          std::fprintf(stderr, "finite %d, %zu ticks\n", finite, t.count());
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "finite 1, [2-9] ticks")
        << low << " to " << high;
  }
}

}  // namespace
}  // namespace korva::recorder
