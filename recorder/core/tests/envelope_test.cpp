#include "korva/recorder/envelope.h"

#include <gtest/gtest.h>

#include <algorithm>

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
