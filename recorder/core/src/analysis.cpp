#include "korva/recorder/analysis.h"

#include <algorithm>
#include <cmath>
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
  double a = lo + (hi - lo) * std::max(best - 1, 0) / kSteps;
  double b = lo + (hi - lo) * std::min(best + 1, kSteps) / kSteps;
  const double golden = (std::sqrt(5.0) - 1) / 2;
  double c = b - golden * (b - a), d = a + golden * (b - a);
  double rc = linear_part(x, y, std::exp(c)).residual, rd = linear_part(x, y, std::exp(d)).residual;
  for (int i = 0; i < 60; ++i) {
    if (rc < rd) {
      b = d, d = c, rd = rc;
      c = b - golden * (b - a);
      rc = linear_part(x, y, std::exp(c)).residual;
    } else {
      a = c, c = d, rc = rd;
      d = a + golden * (b - a);
      rd = linear_part(x, y, std::exp(d)).residual;
    }
  }
  Trial trial = linear_part(x, y, std::exp((a + b) / 2));
  if (!std::isfinite(trial.residual)) return std::nullopt;
  trial.fit.r2 = r_squared(trial.residual, total);
  return trial.fit;
}

}  // namespace korva::recorder
