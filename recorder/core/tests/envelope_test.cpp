#include "korva/recorder/envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace korva::recorder {
namespace {

// A run of 100,000 samples at 10 kHz: a flat 100 with one spike to 250 and one
// dip to 3, each a single sample.
recorder::Run spiky() {
  recorder::Run run("spikes", {1});
  run.reserve(100000);
  for (int i = 0; i < 100000; ++i) {
    const std::uint8_t count = i == 12345 ? 250 : i == 77777 ? 3 : 100;
    run.append(i * 1e-4, std::span(&count, 1));
  }
  return run;
}

TEST(Envelope, AFewPointsAColumnKeepEverySpike) {
  const recorder::Run run = spiky();
  const auto points = time_envelope(run, Column(0), Quantity::of(Unit::Counts), 0, 10, 500);
  EXPECT_LE(points.size(), 1000u);
  const auto [lo, hi] = std::minmax_element(points.begin(), points.end(), [](Point a, Point b) { return a.y < b.y; });
  EXPECT_EQ(hi->y, 250);
  EXPECT_DOUBLE_EQ(hi->x, 1.2345);
  EXPECT_EQ(lo->y, 3);
  EXPECT_DOUBLE_EQ(lo->x, 7.7777);
  EXPECT_TRUE(std::is_sorted(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x; }));
}

TEST(Envelope, ShowsOnlyTheTimeInViewInItsUnit) {
  const recorder::Run run = spiky();
  const auto points = time_envelope(run, Column(0), Quantity::of(Unit::Volts), 0.99995, 1.00095, 100);
  ASSERT_EQ(points.size(), 10u) << "ten samples in view, fewer than two a column: each a point";
  EXPECT_DOUBLE_EQ(points.front().x, 1.0);
  EXPECT_DOUBLE_EQ(points.front().y, 100 / 51.2);
  EXPECT_TRUE(time_envelope(run, Column(0), Quantity::of(Unit::Counts), 20, 30, 100).empty());
}

// The envelope as it is defined, sample by sample: a pixel column's samples run
// up to the first at or past its right edge (the last column's to the range's
// end); its points are the first sample with its lowest count and the first with
// its highest, in time order; fewer than two samples a column are each a point.
std::vector<std::vector<Point>> envelope_by_hand(const recorder::Run& run, double from, double to, std::size_t columns) {
  std::vector<std::vector<Point>> points(run.width());
  const auto [first, last] = run.range(from, to);
  const auto point = [&](std::size_t s, std::size_t c) {
    return Point{run.time(s), static_cast<double>(run.count(s, Column(c)))};
  };
  if (first >= last) return points;
  if (last - first <= 2 * columns) {
    for (std::size_t c = 0; c < run.width(); ++c) {
      for (std::size_t s = first; s < last; ++s) points[c].push_back(point(s, c));
    }
    return points;
  }
  std::size_t s = first;
  for (std::size_t bucket = 0; s < last; ++bucket) {
    const double edge = from + static_cast<double>(bucket + 1) * ((to - from) / static_cast<double>(columns));
    std::size_t end = s;
    while (end < last && (bucket + 1 >= columns || run.time(end) < edge)) ++end;
    if (end == s) continue;
    for (std::size_t c = 0; c < run.width(); ++c) {
      std::size_t lo = s, hi = s;
      for (std::size_t k = s; k < end; ++k) {
        if (run.count(k, Column(c)) < run.count(lo, Column(c))) lo = k;
        if (run.count(k, Column(c)) > run.count(hi, Column(c))) hi = k;
      }
      points[c].push_back(point(std::min(lo, hi), c));
      if (lo != hi) points[c].push_back(point(std::max(lo, hi), c));
    }
    s = end;
  }
  return points;
}

// Runs whose blocks hold their extremes anywhere, ties among them, counts that
// show each column's edges, and ranges that begin and end inside blocks: the
// envelope is the one defined above, point for point, from the blocks' extremes
// as from every sample.
TEST(Envelope, EveryColumnsExtremesAreItsFirstSamplesWithThem) {
  const auto make = [](std::size_t samples, std::size_t width, auto count) {
    std::vector<int> signal_ids;
    for (std::size_t c = 0; c < width; ++c) signal_ids.push_back(static_cast<int>(c));
    recorder::Run run("run", signal_ids);
    std::vector<std::uint8_t> row(width);
    for (std::size_t s = 0; s < samples; ++s) {
      for (std::size_t c = 0; c < width; ++c) row[c] = count(s, c);
      run.append(static_cast<double>(s) * 1e-3, row);
    }
    return run;
  };
  std::uint32_t seed = 12345;
  const auto noise = [&](std::size_t, std::size_t) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  const auto few_levels = [](std::size_t s, std::size_t c) { return static_cast<std::uint8_t>(((s * 7 + c) / 5) % 4 * 60); };
  const auto plateaus = [](std::size_t s, std::size_t) { return static_cast<std::uint8_t>(s / 1000 % 2 ? 200 : 20); };
  // Rising in every column that holds no wrap: its points are its first and its
  // last sample, so that a column's edge one sample off shows.
  const auto rising = [](std::size_t s, std::size_t) { return static_cast<std::uint8_t>(s % 256); };
  const struct {
    const char* what;
    recorder::Run run;
    double from, to;
    std::size_t columns;
  } kCases[] = {
      {"noise, eight inputs, the whole run", make(200000, 8, noise), 0, 199.999, 997},
      {"noise, inside blocks at both ends", make(200000, 8, noise), 12.3456, 150.0321, 640},
      {"ties among a few levels", make(100037, 3, few_levels), 0, 100.036, 500},
      {"plateaus, columns of a few samples", make(5000, 1, plateaus), 0.0105, 4.9, 1000},
      {"rising, the columns' edges", make(300000, 1, rising), 0, 299.999, 1187},
      {"one column", make(10000, 2, noise), 0, 9.999, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<Quantity> counts(c.run.width(), Quantity::of(Unit::Counts));
    const auto got = time_envelopes(c.run, counts, c.from, c.to, c.columns);
    const auto want = envelope_by_hand(c.run, c.from, c.to, c.columns);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(got[k].size(), want[k].size());
      for (std::size_t p = 0; p < want[k].size(); ++p) {
        ASSERT_EQ(got[k][p].x, want[k][p].x) << "point " << p;
        ASSERT_EQ(got[k][p].y, want[k][p].y) << "point " << p;
      }
    }
  }
}

TEST(Envelope, AnXyGraphTakesAnEvenPick) {
  recorder::Run sweep("sweep", {8, 3});  // out1 against v
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t row[] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i)};
    sweep.append(i * 0.01, row);
  }
  const auto all = xy_points(sweep, Column(0), Quantity::of(Unit::Counts), Column(1), Quantity::of(Unit::Counts), 1000);
  ASSERT_EQ(all.size(), 256u);
  EXPECT_EQ(all[10].x, 10);
  EXPECT_EQ(all[10].y, 245);
  EXPECT_EQ(xy_points(sweep, Column(0), Quantity::of(Unit::Counts), Column(1), Quantity::of(Unit::Counts), 64).size(), 64u);
}

}  // namespace
}  // namespace korva::recorder
