// Analysis over a range of a run: statistics, a straight line and an exponential
// (a capacitor charging or discharging through a resistor) fitted by least squares.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "korva/recorder/quantity.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

// One column of a run over samples [first, last) as numbers in a unit: x the
// times, y the values.
struct Series {
  std::vector<double> x, y;
};
Series series(const Run& run, Column column, const Quantity& quantity, std::size_t first, std::size_t last);

struct Statistics {
  std::size_t n = 0;
  double min = 0, max = 0, mean = 0;
  double stddev = 0;  // the sample standard deviation (n - 1); 0 for one value
};
// Nothing for no values.
std::optional<Statistics> statistics(std::span<const double> y);

// y = slope * x + intercept.
struct LinearFit {
  double slope = 0, intercept = 0;
  double r2 = 0;  // 1 for a perfect line; 1 too when every y is the same and the line flat
  double value(double x) const { return slope * x + intercept; }
};
// Nothing for fewer than two points or when every x is the same.
std::optional<LinearFit> fit_line(std::span<const double> x, std::span<const double> y);

// y = asymptote + amplitude * exp(-(x - x0) / tau), x0 the first point's x: a
// charge (amplitude < 0) or a discharge (amplitude > 0) towards the asymptote with
// the time constant tau.
struct ExponentialFit {
  double x0 = 0;
  double asymptote = 0, amplitude = 0, tau = 0;
  double r2 = 0;
  double value(double x) const;
};
// Nothing for fewer than three points, a range of no length, or values that
// follow no exponential better than a flat line (every y the same).
std::optional<ExponentialFit> fit_exponential(std::span<const double> x, std::span<const double> y);

}  // namespace korva::recorder
