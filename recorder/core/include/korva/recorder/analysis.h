// Analysis over a range of a run: statistics; a straight line, an exponential (a
// capacitor charging or discharging through a resistor), a quadratic (a falling
// body's height) and a sine (a light's flicker) fitted by least squares; the slope
// of a curve at a point and the area under it.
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

// y = a x^2 + b x + c.
struct QuadraticFit {
  double a = 0, b = 0, c = 0;
  double r2 = 0;
  double value(double x) const { return (a * x + b) * x + c; }
};
// Nothing for fewer than three points or fewer than three different x.
std::optional<QuadraticFit> fit_quadratic(std::span<const double> x, std::span<const double> y);

// y = offset + amplitude * sin(2 pi frequency x + phase), the amplitude positive,
// the frequency in cycles per x unit (hertz on a time graph), the phase in radians
// in (-pi, pi].
struct SineFit {
  double amplitude = 0, frequency = 0, phase = 0, offset = 0;
  double r2 = 0;
  double value(double x) const;
  double period() const { return 1 / frequency; }
};
// The frequency is started from the mean crossings and from the strongest of the
// frequencies a range of this length can hold (one cycle in the range up to half
// the sampling rate), then refined. Nothing for fewer than four points, a range of
// no length, x that go backwards, or every y the same.
std::optional<SineFit> fit_sine(std::span<const double> x, std::span<const double> y);

// The tangent of a curve at one of its samples: the sample nearest `at` (by x),
// and a quadratic fitted to it and `half` samples either side (a line where they
// are only two different x). `y` is the fit's value at the sample's x, `slope` its
// rise per x unit there (a unit per second on a time graph).
struct Tangent {
  std::size_t index = 0;
  double x = 0, y = 0;
  double slope = 0;
  double value(double at) const { return y + slope * (at - x); }
};
// Nothing when there are no samples, the samples around the nearest have fewer
// than two different x, or a value among them is not a number.
std::optional<Tangent> tangent_at(std::span<const double> x, std::span<const double> y, double at, std::size_t half = 2);

// The area between the curve and y = 0 by trapezoids, in the y unit times the x
// unit (volt seconds on a time graph); below the axis counts negative. A gap (a
// value that is not a number) adds nothing across it. Nothing for fewer than two
// points or when no two neighbours are both numbers.
std::optional<double> area_under(std::span<const double> x, std::span<const double> y);

}  // namespace korva::recorder
