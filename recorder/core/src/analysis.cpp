#include "korva/recorder/analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace korva::recorder {

Series series(const Run& run, Column column, const Quantity& quantity, std::size_t first, std::size_t last) {
  Series s;
  last = std::min(last, run.size());
  if (first >= last) return s;
  s.x.reserve(last - first);
  s.y.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    s.x.push_back(run.time(i));
    s.y.push_back(quantity.value(run.count(i, column)));
  }
  return s;
}

namespace {

double mean_of(std::span<const double> v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); }

// The sum of squares of y about its mean: what a fit's residuals are measured against.
double total_squares(std::span<const double> y) {
  const double m = mean_of(y);
  double sum = 0;
  for (const double v : y) sum += (v - m) * (v - m);
  return sum;
}

double r_squared(double residual, double total) {
  if (total == 0) return residual == 0 ? 1.0 : 0.0;
  return 1.0 - residual / total;
}

// The minimum of `f` on [a, b] by golden-section search, for a function with one
// minimum there, narrowed `steps` times (each to 0.618 of the last).
template <typename F>
double golden_minimum(double a, double b, F f, int steps = 60) {
  const double golden = (std::sqrt(5.0) - 1) / 2;
  double c = b - golden * (b - a), d = a + golden * (b - a);
  double fc = f(c), fd = f(d);
  for (int i = 0; i < steps; ++i) {
    if (fc < fd) {
      b = d, d = c, fd = fc;
      c = b - golden * (b - a);
      fc = f(c);
    } else {
      a = c, c = d, fc = fd;
      d = a + golden * (b - a);
      fd = f(d);
    }
  }
  return (a + b) / 2;
}

// For a fixed tau, the asymptote and amplitude are linear: least squares on the
// basis 1 and exp(-(x - x0) / tau). The fit and its residual sum of squares.
struct Trial {
  ExponentialFit fit;
  double residual = INFINITY;
};
Trial linear_part(std::span<const double> x, std::span<const double> y, double tau) {
  const double x0 = x.front();
  const std::size_t n = x.size();
  double se = 0, see = 0, sy = 0, sey = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double e = std::exp(-(x[i] - x0) / tau);
    se += e;
    see += e * e;
    sy += y[i];
    sey += e * y[i];
  }
  const double det = n * see - se * se;
  Trial trial;
  if (!(std::abs(det) > 1e-12 * n * see)) return trial;  // the exponential is flat over the range
  trial.fit.x0 = x0;
  trial.fit.tau = tau;
  trial.fit.amplitude = (n * sey - se * sy) / det;
  trial.fit.asymptote = (sy - trial.fit.amplitude * se) / n;
  double residual = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = y[i] - trial.fit.value(x[i]);
    residual += d * d;
  }
  trial.residual = residual;
  return trial;
}

// Solves m v = b for three unknowns by elimination with the largest pivot; nothing
// when m is singular (for normal equations: the basis is not independent over the
// points, e.g. fewer than three different x for a quadratic).
using Matrix3 = std::array<std::array<double, 3>, 3>;
std::optional<std::array<double, 3>> solve3(Matrix3 m, std::array<double, 3> b) {
  double scale = 0;
  for (const auto& row : m) {
    for (const double v : row) scale = std::max(scale, std::abs(v));
  }
  if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
  for (std::size_t col = 0; col < 3; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < 3; ++r) {
      if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
    }
    if (!(std::abs(m[pivot][col]) > 1e-12 * scale)) return std::nullopt;
    std::swap(m[col], m[pivot]);
    std::swap(b[col], b[pivot]);
    for (std::size_t r = col + 1; r < 3; ++r) {
      const double f = m[r][col] / m[col][col];
      for (std::size_t c = col; c < 3; ++c) m[r][c] -= f * m[col][c];
      b[r] -= f * b[col];
    }
  }
  std::array<double, 3> v{};
  for (std::size_t r = 3; r-- > 0;) {
    double sum = b[r];
    for (std::size_t c = r + 1; c < 3; ++c) sum -= m[r][c] * v[c];
    v[r] = sum / m[r][r];
  }
  for (const double value : v) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return v;
}

// Least squares on three basis functions f(x) -> {f0, f1, f2}: the coefficients.
template <typename Basis>
std::optional<std::array<double, 3>> least_squares3(std::span<const double> x, std::span<const double> y, Basis basis) {
  Matrix3 m{};
  std::array<double, 3> b{};
  for (std::size_t i = 0; i < x.size(); ++i) {
    const std::array<double, 3> f = basis(x[i]);
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t c = 0; c < 3; ++c) m[r][c] += f[r] * f[c];
      b[r] += f[r] * y[i];
    }
  }
  return solve3(m, b);
}

// Whether `x` holds at least `wanted` different values.
bool different_at_least(std::span<const double> x, std::size_t wanted) {
  std::vector<double> seen;
  for (const double v : x) {
    if (std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
    if (seen.size() >= wanted) return true;
  }
  return false;
}

// A quadratic about x = centre, u = (x - centre) / scale: y = c0 + c1 u + c2 u^2.
std::optional<std::array<double, 3>> local_quadratic(std::span<const double> x, std::span<const double> y,
                                                     double centre, double scale) {
  return least_squares3(x, y, [&](double v) {
    const double u = (v - centre) / scale;
    return std::array<double, 3>{1.0, u, u * u};
  });
}

// For a fixed frequency the offset and the sine's and cosine's parts are linear:
// least squares on the basis 1, sin(w x), cos(w x).
struct SineTrial {
  SineFit fit;
  double residual = INFINITY;
};
SineTrial sine_linear_part(std::span<const double> x, std::span<const double> y, double frequency) {
  SineTrial trial;
  if (!(frequency > 0)) return trial;
  const double w = 2 * std::numbers::pi * frequency;
  // sin(w x) and cos(w x) at each point: a run's times are steps of one size, so
  // each point's are the last's turned by the step's angle, worked out afresh
  // every 256 points and wherever the step changes (a missed point): the fit's
  // most of its time, a tenth of a sine and a cosine each.
  Matrix3 m{};
  std::array<double, 3> b{};
  double sine = 0, cosine = 0, step = NAN, step_sine = 0, step_cosine = 1, yy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double d = i > 0 ? x[i] - x[i - 1] : 0;
    // One step within the rounding of the times themselves (k / rate held in a double).
    const bool same_step = i > 0 && std::abs(d - step) <= 1e-14 * std::abs(x[i]) + 1e-12 * std::abs(step);
    if (i > 0 && !same_step) {
      step = d;
      ::sincos(w * step, &step_sine, &step_cosine);
    }
    if (i % 256 == 0 || !same_step) {
      ::sincos(w * x[i], &sine, &cosine);
    } else {
      const double turned = sine * step_cosine + cosine * step_sine;
      cosine = cosine * step_cosine - sine * step_sine;
      sine = turned;
    }
    const std::array<double, 3> f{1.0, sine, cosine};
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t col = 0; col < 3; ++col) m[r][col] += f[r] * f[col];
      b[r] += f[r] * y[i];
    }
    yy += y[i] * y[i];
  }
  const auto c = solve3(m, b);
  if (!c) return trial;
  trial.fit.offset = (*c)[0];
  trial.fit.amplitude = std::hypot((*c)[1], (*c)[2]);
  trial.fit.phase = std::atan2((*c)[2], (*c)[1]);
  trial.fit.frequency = frequency;
  if (!(trial.fit.amplitude > 0)) return trial;
  // The residual from the sums, y'y - c'b: the search compares these; the fit
  // found has its own worked out point by point.
  trial.residual = std::max(0.0, yy - ((*c)[0] * b[0] + (*c)[1] * b[1] + (*c)[2] * b[2]));
  return trial;
}

// The frequency of the crossings of the mean, with a band of hysteresis so that
// noise about the mean does not count: half a cycle between two crossings.
std::optional<double> crossing_frequency(std::span<const double> x, std::span<const double> y) {
  const double m = mean_of(y);
  const double band = 0.3 * std::sqrt(total_squares(y) / y.size());
  int state = 0, crossings = 0;
  double first = 0, last = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const int now = y[i] > m + band ? 1 : y[i] < m - band ? -1 : 0;
    if (now == 0 || now == state) continue;
    if (state != 0) {
      if (crossings == 0) first = x[i];
      last = x[i];
      ++crossings;
    }
    state = now;
  }
  if (crossings < 2 || !(last > first)) return std::nullopt;
  return (crossings - 1) / (2 * (last - first));
}

}  // namespace

std::optional<Statistics> statistics(std::span<const double> y) {
  if (y.empty()) return std::nullopt;
  Statistics s;
  s.n = y.size();
  const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
  s.min = *lo;
  s.max = *hi;
  s.mean = mean_of(y);
  s.stddev = s.n > 1 ? std::sqrt(total_squares(y) / (s.n - 1)) : 0.0;
  return s;
}

std::optional<LinearFit> fit_line(std::span<const double> x, std::span<const double> y) {
  if (x.size() < 2 || x.size() != y.size()) return std::nullopt;
  const double mx = mean_of(x), my = mean_of(y);
  double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  if (sxx == 0) return std::nullopt;
  LinearFit fit;
  fit.slope = sxy / sxx;
  fit.intercept = my - fit.slope * mx;
  double residual = 0;
  for (std::size_t i = 0; i < x.size(); ++i) residual += std::pow(y[i] - fit.value(x[i]), 2);
  fit.r2 = r_squared(residual, total_squares(y));
  return fit;
}

double ExponentialFit::value(double x) const { return asymptote + amplitude * std::exp(-(x - x0) / tau); }

// tau is found by a search on a logarithmic scale, from a thousandth of the range
// to a hundred times it, then refined by golden-section search around the best
// point: the residual is smooth in tau and, for data that look like a charge or a
// discharge, has one minimum there.
std::optional<ExponentialFit> fit_exponential(std::span<const double> x, std::span<const double> y) {
  if (x.size() < 3 || x.size() != y.size()) return std::nullopt;
  const double span = x.back() - x.front();
  if (!(span > 0)) return std::nullopt;
  const double total = total_squares(y);
  if (total == 0) return std::nullopt;

  constexpr int kSteps = 200;
  const double lo = std::log(span / 1000), hi = std::log(span * 100);
  int best = -1;
  double best_residual = INFINITY;
  for (int k = 0; k <= kSteps; ++k) {
    const double r = linear_part(x, y, std::exp(lo + (hi - lo) * k / kSteps)).residual;
    if (r < best_residual) {
      best_residual = r;
      best = k;
    }
  }
  if (best < 0) return std::nullopt;
  const double log_tau = golden_minimum(lo + (hi - lo) * std::max(best - 1, 0) / kSteps,
                                        lo + (hi - lo) * std::min(best + 1, kSteps) / kSteps,
                                        [&](double v) { return linear_part(x, y, std::exp(v)).residual; });
  Trial trial = linear_part(x, y, std::exp(log_tau));
  if (!std::isfinite(trial.residual)) return std::nullopt;
  trial.fit.r2 = r_squared(trial.residual, total);
  return trial.fit;
}

std::optional<QuadraticFit> fit_quadratic(std::span<const double> x, std::span<const double> y) {
  if (x.size() < 3 || x.size() != y.size() || !different_at_least(x, 3)) return std::nullopt;
  // Fitted about the mean x, scaled to the spread, so that times far from zero or
  // of any size give well-conditioned equations.
  const double m = mean_of(x);
  double scale = 0;
  for (const double v : x) scale = std::max(scale, std::abs(v - m));
  const auto c = local_quadratic(x, y, m, scale);
  if (!c) return std::nullopt;
  // y = c0 + c1 (x - m) / s + c2 (x - m)^2 / s^2, multiplied out.
  const double a2 = (*c)[2] / (scale * scale), a1 = (*c)[1] / scale;
  QuadraticFit fit;
  fit.a = a2;
  fit.b = a1 - 2 * a2 * m;
  fit.c = (*c)[0] - a1 * m + a2 * m * m;
  double residual = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double u = (x[i] - m) / scale;
    residual += std::pow(y[i] - ((*c)[2] * u + (*c)[1]) * u - (*c)[0], 2);
  }
  fit.r2 = r_squared(residual, total_squares(y));
  return fit;
}

double SineFit::value(double x) const {
  return offset + amplitude * std::sin(2 * std::numbers::pi * frequency * x + phase);
}

std::optional<SineFit> fit_sine(std::span<const double> x, std::span<const double> y) {
  if (x.size() < 4 || x.size() != y.size()) return std::nullopt;
  const double span = x.back() - x.front();
  if (!(span > 0) || !std::is_sorted(x.begin(), x.end())) return std::nullopt;
  const double total = total_squares(y);
  if (!(total > 0) || !std::isfinite(total)) return std::nullopt;

  // The strongest frequency: every half cycle per range from half a cycle in the
  // range to half the sampling rate, on at most 1,024 of the points.
  constexpr std::size_t kMostScanned = 1024;
  const std::size_t step = (x.size() + kMostScanned - 1) / kMostScanned;
  std::vector<double> sx, sy;
  for (std::size_t i = 0; i < x.size(); i += step) sx.push_back(x[i]), sy.push_back(y[i]);
  const double resolution = 0.5 / span;
  const double scanned_span = sx.back() - sx.front();
  const double highest = scanned_span > 0 ? (sx.size() - 1) / (2 * scanned_span) : (x.size() - 1) / (2 * span);
  std::vector<double> candidates;
  double best_scanned = INFINITY, scanned = 0;
  const auto steps = static_cast<std::size_t>(std::min(highest / resolution + 1e-9, 4.0 * kMostScanned));
  for (std::size_t k = 1; k <= steps; ++k) {
    const double f = resolution * static_cast<double>(k);
    const double r = sine_linear_part(sx, sy, f).residual;
    if (r < best_scanned) best_scanned = r, scanned = f;
  }
  if (scanned > 0) candidates.push_back(scanned);
  if (const auto crossed = crossing_frequency(x, y)) candidates.push_back(*crossed);

  SineTrial best;
  for (const double start : candidates) {
    // Refined by golden-section search within the scan's resolution either side:
    // the residual has one minimum there, the main lobe of the sine's spectrum.
    const double refined = golden_minimum(std::max(start - resolution, start / 2), start + resolution,
                                          [&](double f) { return sine_linear_part(x, y, f).residual; },
                                          40);  // to a billionth of the scan's step
    for (const double f : {start, refined}) {
      SineTrial trial = sine_linear_part(x, y, f);
      if (trial.residual < best.residual) best = trial;
    }
  }
  if (!std::isfinite(best.residual)) return std::nullopt;
  double residual = 0;
  for (std::size_t i = 0; i < x.size(); ++i) residual += std::pow(y[i] - best.fit.value(x[i]), 2);
  best.fit.r2 = r_squared(residual, total);
  return best.fit;
}

std::optional<Tangent> tangent_at(std::span<const double> x, std::span<const double> y, double at, std::size_t half) {
  if (x.empty() || x.size() != y.size() || !std::isfinite(at)) return std::nullopt;
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (std::abs(x[i] - at) < std::abs(x[nearest] - at)) nearest = i;
  }
  const std::size_t first = nearest >= half ? nearest - half : 0;
  const std::size_t last = std::min(x.size(), nearest + half + 1);
  const auto wx = x.subspan(first, last - first), wy = y.subspan(first, last - first);
  for (std::size_t i = 0; i < wx.size(); ++i) {
    if (!std::isfinite(wx[i]) || !std::isfinite(wy[i])) return std::nullopt;
  }
  Tangent tangent;
  tangent.index = nearest;
  tangent.x = x[nearest];
  if (different_at_least(wx, 3)) {
    double scale = 0;
    for (const double v : wx) scale = std::max(scale, std::abs(v - tangent.x));
    const auto c = local_quadratic(wx, wy, tangent.x, scale);
    if (!c) return std::nullopt;
    tangent.y = (*c)[0];
    tangent.slope = (*c)[1] / scale;
    return tangent;
  }
  const auto line = fit_line(wx, wy);
  if (!line) return std::nullopt;
  tangent.y = line->value(tangent.x);
  tangent.slope = line->slope;
  return tangent;
}

std::optional<double> area_under(std::span<const double> x, std::span<const double> y) {
  if (x.size() < 2 || x.size() != y.size()) return std::nullopt;
  double area = 0;
  bool any = false;
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    const double piece = (x[i + 1] - x[i]) * (y[i] + y[i + 1]) / 2;
    if (!std::isfinite(piece)) continue;
    area += piece;
    any = true;
  }
  if (!any) return std::nullopt;
  return area;
}

}  // namespace korva::recorder
