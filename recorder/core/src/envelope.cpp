#include "korva/recorder/envelope.h"

#include <algorithm>
#include <array>

namespace korva::recorder {

namespace {

// The values of a column in a unit, worked out once per count: 256 of them.
std::array<double, 256> value_table(const Quantity& quantity) {
  std::array<double, 256> table{};
  for (int count = 0; count < 256; ++count) table[static_cast<std::size_t>(count)] = quantity.value(count);
  return table;
}

// The first sample at or past `edge` from `s` on, before `last` (`last` when
// none). A pixel column's end lies about a column's samples ahead of its start:
// the search gallops from `s`, reading times near the samples read next, instead
// of halving the whole run, whose far times a long run no longer holds in cache.
std::size_t first_at_or_past(const Chunked<double>& times, std::size_t s, std::size_t last, double edge) {
  std::size_t low = s, step = 1;
  while (low + step < last && times[low + step] < edge) {
    low += step;
    step *= 2;
  }
  const std::size_t high = std::min(last, low + step);
  return static_cast<std::size_t>(std::lower_bound(times.begin() + static_cast<std::ptrdiff_t>(low),
                                                   times.begin() + static_cast<std::ptrdiff_t>(high), edge) -
                                  times.begin());
}

}  // namespace

std::vector<std::vector<Point>> time_envelopes(const Run& run, const std::vector<Quantity>& quantities, double from,
                                               double to, std::size_t columns) {
  const std::size_t width = run.signal_ids().size();
  std::vector<std::vector<Point>> points(width);
  const auto [first, last] = run.range(from, to);
  if (first >= last || columns == 0) return points;
  std::vector<std::array<double, 256>> value;
  for (const Quantity& q : quantities) value.push_back(value_table(q));
  const auto& times = run.times();
  if (last - first <= 2 * columns) {
    for (std::size_t c = 0; c < width; ++c) {
      points[c].reserve(last - first);
      for (std::size_t s = first; s < last; ++s) points[c].push_back({times[s], value[c][run.count(s, Column(c))]});
    }
    return points;
  }
  for (auto& p : points) p.reserve(2 * columns + 2);
  const double bucket_width = (to - from) / static_cast<double>(columns);
  std::vector<std::size_t> lo(width), hi(width);
  std::vector<std::uint8_t> lo_count(width), hi_count(width);
  std::size_t s = first;
  for (std::size_t bucket = 0; s < last; ++bucket) {
    // The samples of this pixel column: up to the first at or past its right edge.
    const double edge = from + static_cast<double>(bucket + 1) * bucket_width;
    const std::size_t end = bucket + 1 >= columns ? last : first_at_or_past(times, s, last, edge);
    if (end == s) continue;
    for (std::size_t c = 0; c < width; ++c) {
      lo[c] = hi[c] = s;
      lo_count[c] = hi_count[c] = run.count(s, Column(c));
    }
    // Whole blocks by their lowest and highest count and the samples that have
    // them, the samples at the ends one by one: every point is a sample at its own
    // time, the first of the bucket with its extreme count.
    const auto take = [&](std::size_t c, std::uint8_t low, std::size_t low_at, std::uint8_t high, std::size_t high_at) {
      if (low < lo_count[c]) lo_count[c] = low, lo[c] = low_at;
      if (high > hi_count[c]) hi_count[c] = high, hi[c] = high_at;
    };
    for (std::size_t k = s + 1; k < end;) {
      if (k % Run::kBlock == 0 && k + Run::kBlock <= end) {
        const std::size_t block = k / Run::kBlock;
        for (std::size_t c = 0; c < width; ++c) {
          const Column column(c);
          take(c, run.block_min(block, column), run.block_min_sample(block, column), run.block_max(block, column),
               run.block_max_sample(block, column));
        }
        k += Run::kBlock;
      } else {
        for (std::size_t c = 0; c < width; ++c) {
          const std::uint8_t v = run.count(k, Column(c));
          take(c, v, k, v, k);
        }
        ++k;
      }
    }
    for (std::size_t c = 0; c < width; ++c) {
      const std::size_t a = std::min(lo[c], hi[c]), b = std::max(lo[c], hi[c]);
      points[c].push_back({times[a], value[c][run.count(a, Column(c))]});
      if (b != a) points[c].push_back({times[b], value[c][run.count(b, Column(c))]});
    }
    s = end;
  }
  return points;
}

std::vector<Point> time_envelope(const Run& run, Column column, const Quantity& quantity, double from, double to,
                                 std::size_t columns) {
  std::vector<Quantity> quantities(run.signal_ids().size(), quantity);
  return time_envelopes(run, quantities, from, to, columns)[column.index()];
}

std::vector<Point> xy_points(const Run& run, Column x_column, const Quantity& x_quantity, Column y_column,
                             const Quantity& y_quantity, std::size_t most) {
  std::vector<Point> points;
  if (run.empty() || most == 0) return points;
  const std::array<double, 256> x = value_table(x_quantity), y = value_table(y_quantity);
  const std::size_t step = (run.size() + most - 1) / most;
  points.reserve(run.size() / step + 1);
  for (std::size_t s = 0; s < run.size(); s += step) {
    points.push_back({x[run.count(s, x_column)], y[run.count(s, y_column)]});
  }
  return points;
}

}  // namespace korva::recorder
