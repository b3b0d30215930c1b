#include "korva/recorder/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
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

// A ball thrown up, timed from a clock far from zero (t = 1000 s on), and a small
// set worked by hand: x -1 0 1 2, y 2 1 2 5 is y = x^2 + 1 exactly; y 3 1 2 5 is
// best met by y = 1.25 x^2 - 0.55 x + 1.15 (the normal equations of the sums
// x 2, x^2 6, x^3 8, x^4 18, y 11, xy 9, x^2 y 25), leaving 0.05 of 8.75 about
// the mean.
TEST(QuadraticFit, FindsTheParabolaAndHowWellItFits) {
  std::vector<double> x, y;
  for (int i = 0; i <= 40; ++i) {
    const double t = 1000 + i * 0.025;
    x.push_back(t);
    y.push_back(1.5 + 4.0 * (t - 1000) - 4.905 * (t - 1000) * (t - 1000));
  }
  auto fit = fit_quadratic(x, y);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->a, -4.905, 1e-6);
  EXPECT_NEAR(fit->value(1000.5), 1.5 + 2.0 - 4.905 / 4, 1e-6);
  EXPECT_NEAR(fit->r2, 1, 1e-9);

  fit = fit_quadratic(std::vector<double>{-1, 0, 1, 2}, std::vector<double>{2, 1, 2, 5});
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->a, 1, 1e-12);
  EXPECT_NEAR(fit->b, 0, 1e-12);
  EXPECT_NEAR(fit->c, 1, 1e-12);
  fit = fit_quadratic(std::vector<double>{-1, 0, 1, 2}, std::vector<double>{3, 1, 2, 5});
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->a, 1.25, 1e-12);
  EXPECT_NEAR(fit->b, -0.55, 1e-12);
  EXPECT_NEAR(fit->c, 1.15, 1e-12);
  EXPECT_NEAR(fit->r2, 1 - 0.05 / 8.75, 1e-12);

  EXPECT_FALSE(fit_quadratic(std::vector<double>{1, 2, 1, 2}, std::vector<double>{1, 2, 3, 4})) << "two x only";
  EXPECT_FALSE(fit_quadratic(std::vector<double>{1, 2}, std::vector<double>{1, 2}));
}

// A light that flickers, as the converter sees it: counts rounded down, a little
// noise, at the recorder's rates; the frequency from a fraction of a cycle in the
// range up to near half the sampling rate, every phase.
TEST(SineFit, FindsFrequencyAmplitudePhaseAndOffsetOfALightSine) {
  struct Row {
    const char* what;
    double rate, seconds;
    double offset, amplitude, frequency, phase;
    double noise;
    bool uneven = false;  // times off the grid by up to a fifth of a step, every seventh missed
  };
  const Row rows[] = {
      {"exact, as worked", 100, 4, 2, 3, 1.5, 0.7, 0},
      {"exact, uneven times", 100, 4, 2, 3, 1.5, 0.7, 0, true},
      {"a lamp on mains at 100 Hz, 1 kS/s", 1000, 0.5, 128, 60, 100, -2.5, 1.5},
      {"a slow swing, most of a cycle", 50, 3, 100, 40, 0.27, 3.0, 1},
      {"near half the rate", 50, 2, 128, 90, 21.3, 1.2, 0.5},
      {"a phase of pi", 20, 10, 60, 30, 0.5, 3.14159, 0},
      {"small in counts", 100, 5, 200, 4, 2.2, -0.3, 0.5},
      // Ten seconds at 1 kS/s: the frequencies scanned on every tenth point only
      // reach 50 Hz; the crossings find 100 Hz.
      {"a lamp at 100 Hz for 10 s", 1000, 10, 128, 60, 100, 0.4, 1.5},
      // Noise crosses the mean many times a cycle; the spectrum's peak stands out.
      {"a faint swing in noise", 100, 6, 128, 20, 1.3, -1.0, 8},
  };
  std::mt19937 random(11);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::normal_distribution<double> noise(0, row.noise > 0 ? row.noise : 1);
    std::vector<double> x, y;
    const bool counts = row.noise > 0;
    for (int i = 0; i < static_cast<int>(row.rate * row.seconds); ++i) {
      if (row.uneven && i % 7 == 3) continue;
      const double t = 3.0 + i / row.rate + (row.uneven ? 0.2 / row.rate * std::sin(i * 1.7) : 0);
      double v = row.offset + row.amplitude * std::sin(2 * std::numbers::pi * row.frequency * t + row.phase);
      if (counts) v = std::clamp(std::floor(v + noise(random)), 0.0, 255.0);
      x.push_back(t);
      y.push_back(v);
    }
    const auto fit = fit_sine(x, y);
    ASSERT_TRUE(fit);
    const double loose = counts ? 1 : 1e-6;
    EXPECT_NEAR(fit->frequency, row.frequency, counts ? 0.005 * row.frequency : 1e-8);
    EXPECT_NEAR(fit->amplitude, row.amplitude, loose);
    EXPECT_NEAR(fit->offset, row.offset - (counts ? 0.5 : 0), loose);
    // The phase as the wave's value at a point: near pi it may come out as -pi.
    const double t = x[x.size() / 2];
    EXPECT_NEAR(fit->value(t), row.offset + row.amplitude * std::sin(2 * std::numbers::pi * row.frequency * t + row.phase),
                counts ? 2 : 1e-6);
    EXPECT_GT(fit->phase, -std::numbers::pi - 1e-12);
    EXPECT_LE(fit->phase, std::numbers::pi);
    // What is left is the noise and the rounding to counts (a twelfth of a count squared).
    const double wave = row.amplitude * row.amplitude / 2, left = counts ? row.noise * row.noise + 1.0 / 12 : 0;
    EXPECT_NEAR(fit->r2, wave / (wave + left), counts ? 0.02 : 1e-12);
  }
  EXPECT_FALSE(fit_sine(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 0}));
  EXPECT_FALSE(fit_sine(std::vector<double>{0, 1, 2, 3}, std::vector<double>{5, 5, 5, 5})) << "a flat line";
  EXPECT_FALSE(fit_sine(std::vector<double>{0, 2, 1, 3}, std::vector<double>{0, 1, 0, 1})) << "x going back";
  EXPECT_FALSE(fit_sine(std::vector<double>{1, 1, 1, 1}, std::vector<double>{0, 1, 0, 1}));
}

// The tangent at the sample nearest the point clicked: hand-worked slopes of a
// parabola, a line at the ends of its range, a sine in volts per second, and the
// samples of an XY sweep that run backwards.
TEST(Tangent, IsTheSlopeAtTheNearestSample) {
  std::vector<double> x, parabola, line, sine, back;
  for (int i = 0; i <= 100; ++i) {
    const double v = i * 0.1;
    x.push_back(v);
    parabola.push_back(v * v);
    line.push_back(2 - 0.5 * v);
    sine.push_back(std::sin(v));
  }
  struct Row {
    const char* what;
    const std::vector<double>& y;
    double at;
    std::size_t half;
    std::size_t index;
    double value, slope, tolerance;
  };
  const Row rows[] = {
      {"x^2 at 3.02: the sample at 3", parabola, 3.02, 2, 30, 9, 6, 1e-9},
      {"x^2 wide", parabola, 7.0, 10, 70, 49, 14, 1e-9},
      {"a line at its first sample", line, -4, 2, 0, 2, -0.5, 1e-12},
      {"a line at its last sample", line, 99, 3, 100, -3, -0.5, 1e-12},
      // Five samples 0.1 apart see the curve bend: sum(u sin u) / sum(u^2), u = -0.2
      // to 0.2, is 0.994344 of the slope.
      {"sin at pi", sine, 3.1416, 2, 31, std::sin(3.1), 0.994344 * std::cos(3.1), 1e-4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto tangent = tangent_at(x, row.y, row.at, row.half);
    ASSERT_TRUE(tangent);
    EXPECT_EQ(tangent->index, row.index);
    EXPECT_NEAR(tangent->x, x[row.index], 1e-12);
    EXPECT_NEAR(tangent->y, row.value, row.tolerance);
    EXPECT_NEAR(tangent->slope, row.slope, row.tolerance);
  }
  // A sweep from 5 V down to 0 V: the samples' order is not x's order.
  const std::vector<double> down{5, 4, 3, 2, 1, 0}, doubled{10, 8, 6, 4, 2, 0};
  auto tangent = tangent_at(down, doubled, 2.2);
  ASSERT_TRUE(tangent);
  EXPECT_EQ(tangent->index, 3u);
  EXPECT_NEAR(tangent->slope, 2, 1e-12);
  // Two different x only: a line through them.
  tangent = tangent_at(std::vector<double>{1, 2}, std::vector<double>{1, 4}, 1);
  ASSERT_TRUE(tangent);
  EXPECT_NEAR(tangent->slope, 3, 1e-12);
  EXPECT_NEAR(tangent->value(2), 4, 1e-12);

  EXPECT_FALSE(tangent_at({}, {}, 0));
  EXPECT_FALSE(tangent_at(std::vector<double>{1, 1, 1}, std::vector<double>{1, 2, 3}, 1)) << "one x";
  EXPECT_FALSE(tangent_at(std::vector<double>{0, 1, 2, 3}, std::vector<double>{0, NAN, 2, 3}, 1)) << "a gap";
  EXPECT_TRUE(tangent_at(std::vector<double>{0, 1, 2, 3, 4, 5, 6}, std::vector<double>{NAN, 1, 2, 3, 4, 5, 6}, 5))
      << "a gap away from the point";
}

// The area by trapezoids, worked by hand: a ramp, a constant, a charge measured
// in volts over seconds, a gap, a part below the axis.
TEST(Area, IsTheTrapezoidsUnderTheCurve) {
  struct Row {
    const char* what;
    std::vector<double> x, y;
    double area;
  };
  const Row rows[] = {
      {"y = x from 0 to 2", {0, 0.5, 1, 1.5, 2}, {0, 0.5, 1, 1.5, 2}, 2},
      {"3 V for 3 s", {1, 2, 4}, {3, 3, 3}, 9},
      {"uneven steps", {0, 1, 3}, {0, 2, 2}, 1 + 4},
      {"a gap adds nothing across it", {0, 1, 2, 3, 4}, {1, 1, NAN, 1, 1}, 2},
      {"below the axis counts negative", {0, 1, 2}, {2, 0, -2}, 0},
      {"all below", {0, 2}, {-1, -3}, -4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto area = area_under(row.x, row.y);
    ASSERT_TRUE(area);
    EXPECT_NEAR(*area, row.area, 1e-12);
  }
  EXPECT_FALSE(area_under(std::vector<double>{1}, std::vector<double>{1}));
  EXPECT_FALSE(area_under(std::vector<double>{0, 1, 2}, std::vector<double>{NAN, 1, NAN})) << "no two numbers side by side";
}

}  // namespace
}  // namespace korva::recorder
