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

}  // namespace

std::vector<Point> time_envelope(const Run& run, int column, const Quantity& quantity, double from, double to,
                                 std::size_t columns) {
  std::vector<Point> points;
  const auto [first, last] = run.range(from, to);
  if (first >= last || columns == 0) return points;
  const std::array<double, 256> value = value_table(quantity);
  if (last - first <= 2 * columns) {
    points.reserve(last - first);
    for (std::size_t s = first; s < last; ++s) points.push_back({run.time(s), value[run.count(s, column)]});
    return points;
  }
  points.reserve(2 * columns + 2);
  const double width = (to - from) / static_cast<double>(columns);
  std::size_t s = first;
  while (s < last) {
    const auto bucket = static_cast<std::size_t>((run.time(s) - from) / width);
    const double end = from + static_cast<double>(bucket + 1) * width;
    std::size_t lo = s, hi = s;
    std::uint8_t lo_count = run.count(s, column), hi_count = lo_count;
    for (++s; s < last && run.time(s) < end; ++s) {
      const std::uint8_t c = run.count(s, column);
      if (c < lo_count) lo_count = c, lo = s;
      if (c > hi_count) hi_count = c, hi = s;
    }
    const std::size_t a = std::min(lo, hi), b = std::max(lo, hi);
    points.push_back({run.time(a), value[run.count(a, column)]});
    if (b != a) points.push_back({run.time(b), value[run.count(b, column)]});
  }
  return points;
}

std::vector<Point> xy_points(const Run& run, int x_column, const Quantity& x_quantity, int y_column,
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
