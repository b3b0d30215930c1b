#include "korva/recorder/ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace korva::recorder {

namespace {

// The smallest step of 1, 2 or 5 times a power of ten at least `raw`.
double nice_step(double raw) {
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : std::array{1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw * (1 - 1e-12)) return m * power;
  }
  return 10 * power;
}

// The next step up from a nice step: 1 -> 2 -> 5 -> 10.
double next_step(double step) { return nice_step(step * 1.5); }

}  // namespace

std::size_t Ticks::count() const { return static_cast<std::size_t>(std::llround((to - from) / step)) + 1; }

double Ticks::at(std::size_t i) const {
  // A whole multiple of the step, counted from zero, so that no sum of steps
  // carries a rounding error into a label (0.30000000000000004).
  const double n = std::round(from / step) + static_cast<double>(i);
  return n == 0 ? 0.0 : n * step;
}

QString Ticks::label(double value, const QLocale& locale) const {
  if (std::abs(value) < step * 1e-9) value = 0;  // no "-0.0"
  return locale.toString(value, format, precision);
}

QString Ticks::reading(double value, const QLocale& locale) const {
  if (std::abs(value) < step * 1e-9) value = 0;
  return locale.toString(value, format, precision + 1);
}

Ticks nice_ticks(double low, double high, int most) {
  most = std::max(most, 1);
  if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
  // Ticks are whole steps: past a tenth of the largest double a step or a bound
  // would overflow to infinity and no step would ever do (a session's times of
  // 1e308), so the range is held within it.
  constexpr double kFarthest = std::numeric_limits<double>::max() / 10;
  low = std::clamp(low, -kFarthest, kFarthest);
  high = std::clamp(high, -kFarthest, kFarthest);
  if (low > high) std::swap(low, high);
  if (high - low <= std::max(std::abs(low), std::abs(high)) * 1e-12) {
    const double half = low == 0 ? 1.0 : std::abs(low) * 0.1;
    low -= half, high += half;
  }
  Ticks t;
  t.step = nice_step((high - low) / most);
  for (;;) {
    // A bound within a billionth of a step of a tick is on it (0.1 * 3 is 0.3).
    t.from = std::floor(low / t.step + 1e-9) * t.step;
    t.to = std::ceil(high / t.step - 1e-9) * t.step;
    if (t.count() - 1 <= static_cast<std::size_t>(most)) break;
    t.step = next_step(t.step);
  }
  t.from = t.at(0);
  t.to = t.at(t.count() - 1);
  const double magnitude = std::max(std::abs(t.from), std::abs(t.to));
  const int step_power = static_cast<int>(std::floor(std::log10(t.step) + 1e-9));
  if (magnitude >= 1e6 || t.step < 1e-4) {
    // 2.5e+09: as many mantissa digits as tell the ticks apart.
    const int top_power = static_cast<int>(std::floor(std::log10(magnitude) + 1e-9));
    t.format = 'e';
    t.precision = std::max(0, top_power - step_power);
  } else {
    t.format = 'f';
    t.precision = std::max(0, -step_power);
  }
  return t;
}

}  // namespace korva::recorder
