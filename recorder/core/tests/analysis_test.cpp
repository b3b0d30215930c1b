#include "korva/recorder/analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace korva::recorder {
namespace {

TEST(Statistics, OfAKnownSet) {
  const std::vector<double> y{2, 4, 4, 4, 5, 5, 7, 9};
  const auto s = statistics(y);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->n, 8u);
  EXPECT_EQ(s->min, 2);
  EXPECT_EQ(s->max, 9);
  EXPECT_DOUBLE_EQ(s->mean, 5);
  EXPECT_NEAR(s->stddev, std::sqrt(32.0 / 7), 1e-12);  // the sample deviation, n - 1
  EXPECT_EQ(statistics(std::vector<double>{3})->stddev, 0);
  EXPECT_FALSE(statistics({}));
}

TEST(LinearFit, FindsTheLineAndHowWellItFits) {
  std::vector<double> x, y;
  for (int i = 0; i < 20; ++i) x.push_back(i * 0.5), y.push_back(3.0 * i * 0.5 - 7);
  auto fit = fit_line(x, y);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->slope, 3, 1e-12);
  EXPECT_NEAR(fit->intercept, -7, 1e-12);
  EXPECT_NEAR(fit->r2, 1, 1e-12);

  // A small set worked by hand: y = 0.6 x + 2.2, residuals 2.4 of 6 about the mean.
  fit = fit_line(std::vector<double>{1, 2, 3, 4, 5}, std::vector<double>{2, 4, 5, 4, 5});
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->slope, 0.6, 1e-12);
  EXPECT_NEAR(fit->intercept, 2.2, 1e-12);
  EXPECT_NEAR(fit->r2, 0.6, 1e-12);

  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 2);
  for (double& v : y) v += noise(random);
  fit = fit_line(x, y);
  EXPECT_NEAR(fit->slope, 3, 0.3);
  EXPECT_LT(fit->r2, 1);
  EXPECT_GT(fit->r2, 0.9);

  EXPECT_FALSE(fit_line(std::vector<double>{1, 1, 1}, std::vector<double>{1, 2, 3})) << "every x the same";
  EXPECT_FALSE(fit_line(std::vector<double>{1}, std::vector<double>{1}));
}

// A capacitor charging towards 5 V and one discharging from 4 V, as the converter
// sees them: in counts, rounded down to whole steps, shown in volts.
TEST(ExponentialFit, FindsTheTimeConstantOfAChargeAndADischargeInCounts) {
  struct Row {
    const char* what;
    double start, end, tau;
  };
  const Row rows[] = {{"charge", 0, 255, 0.47}, {"discharge", 205, 0, 0.1}, {"slow charge", 20, 200, 3.0}};
  const Quantity volts_shown = Quantity::of(Unit::Volts);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    recorder::Run run("rc", {3});
    const double seconds = 2.0;
    for (int i = 0; i < 400; ++i) {
      const double t = seconds * i / 400;
      const double v = row.end + (row.start - row.end) * std::exp(-t / row.tau);
      const std::uint8_t count = static_cast<std::uint8_t>(std::clamp(std::floor(v), 0.0, 255.0));
      run.append(t, std::span(&count, 1));
    }
    const Series s = series(run, Column(0), volts_shown, 0, run.size());
    const auto fit = fit_exponential(s.x, s.y);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->tau, row.tau, 0.05 * row.tau);
    EXPECT_NEAR(fit->asymptote, volts(static_cast<int>(row.end)), 0.1);
    EXPECT_GT(fit->r2, 0.99);
  }
}

// Exact samples of an exponential, not rounded to counts: the search finds tau to
// far better than one step of its coarse grid (about 6 %), wherever tau lies
// between two of the grid's points.
TEST(ExponentialFit, FindsTheTimeConstantOfExactDataToItsLastDigits) {
  struct Row {
    double start, end, tau;
  };
  const Row rows[] = {{0, 5, 0.47}, {4, 0, 0.1}, {1, 4, 0.3}, {0, 2, 0.333}, {3, 1, 0.7}, {0, 5, 1.9}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tau);
    std::vector<double> x, y;
    for (int i = 0; i < 200; ++i) {
      const double t = 2.0 * i / 200;
      x.push_back(t);
      y.push_back(row.end + (row.start - row.end) * std::exp(-t / row.tau));
    }
    const auto fit = fit_exponential(x, y);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->tau, row.tau, 1e-6 * row.tau);
    EXPECT_NEAR(fit->asymptote, row.end, 1e-6);
    EXPECT_NEAR(fit->r2, 1, 1e-9);
  }
}

TEST(ExponentialFit, RefusesWhatNoExponentialDescribes) {
  const std::vector<double> x{0, 1, 2, 3}, flat{2, 2, 2, 2};
  EXPECT_FALSE(fit_exponential(x, flat));
  EXPECT_FALSE(fit_exponential(std::vector<double>{0, 1}, std::vector<double>{1, 2})) << "two points";
  EXPECT_FALSE(fit_exponential(std::vector<double>{1, 1, 1}, std::vector<double>{1, 2, 3})) << "no time passes";
}

TEST(Run, ARangeOfTimeSelectsItsSamples) {
  recorder::Run run("r", {0, 1});
  const std::uint8_t counts[] = {1, 2};
  for (double t : {0.0, 0.5, 1.0, 1.5, 2.0}) run.append(t, counts);
  EXPECT_EQ(run.range(0.5, 1.5), (std::pair<std::size_t, std::size_t>{1, 4}));
  EXPECT_EQ(run.range(2.5, 3), (std::pair<std::size_t, std::size_t>{5, 5}));
  EXPECT_THROW(run.append(1.0, counts), std::invalid_argument) << "time going back";
  EXPECT_THROW(recorder::Run("twice", {1, 1}), std::invalid_argument);
  EXPECT_THROW(recorder::Run("none", {}), std::invalid_argument);
}

}  // namespace
}  // namespace korva::recorder
