#include "korva/recorder/run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace korva::recorder {
namespace {

// A run fed as the window feeds it, some samples at every frame with the
// feeder's hint of the new size: the samples already taken stay where they are
// (a run that moved them at every frame would copy the whole run 30 times a
// second), each comes back as taken across the chunks' edges, and the run takes
// little more memory than its samples.
TEST(RunStore, GrowsWithoutMovingWhatItHolds) {
  recorder::Run run("long", {0, 1, 2, 3, 4, 5, 6, 7});
  constexpr std::size_t kFrame = 33, kFrames = 20000;  // 660,000 samples
  std::uint8_t row[8];
  const double* first_time = nullptr;
  const auto value = [](std::size_t s, int c) { return static_cast<std::uint8_t>((s * 7 + static_cast<std::size_t>(c) * 31) % 251); };
  for (std::size_t f = 0; f < kFrames; ++f) {
    run.reserve(run.size() + kFrame);
    for (std::size_t k = 0; k < kFrame; ++k) {
      const std::size_t s = f * kFrame + k;
      for (int c = 0; c < 8; ++c) row[c] = value(s, c);
      run.append(static_cast<double>(s) * 0.001, row);
    }
    // Once the first chunk is full, the first sample never moves again.
    if (run.size() >= Chunked<double>::kChunk) {
      if (first_time == nullptr) first_time = &run.times()[0];
      ASSERT_EQ(first_time, &run.times()[0]) << "moved at frame " << f;
    }
  }
  ASSERT_EQ(run.size(), kFrame * kFrames);
  for (const std::size_t s : {std::size_t{0}, Chunked<double>::kChunk - 1, Chunked<double>::kChunk,
                              Chunked<std::uint8_t>::kChunk / 8, run.size() - 1}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(run.time(s), static_cast<double>(s) * 0.001);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(run.count(s, Column(static_cast<std::size_t>(c))), value(s, c));
  }
  // The range's search crosses chunks as a vector's would.
  const auto [from, to] = run.range(100.0005, 300.0);
  EXPECT_EQ(from, 100001u);
  EXPECT_EQ(to, 300001u);
  EXPECT_EQ(run.block_max(run.size() / recorder::Run::kBlock - 1, Column(0)),
            [&] {
              std::uint8_t m = 0;
              const std::size_t b = run.size() / recorder::Run::kBlock - 1;
              for (std::size_t s = b * recorder::Run::kBlock; s < (b + 1) * recorder::Run::kBlock; ++s) m = std::max(m, value(s, 0));
              return m;
            }());
  // 8 bytes of time and 8 of counts a sample: 2 bytes a sample and input, and
  // at most one chunk of each store not yet filled.
  const double per_sample_and_input = static_cast<double>(run.bytes()) / static_cast<double>(run.size() * 8);
  EXPECT_LE(per_sample_and_input, 2.3);
  EXPECT_GE(per_sample_and_input, 2.0);
}

// A short run (a sweep's few steps) takes no more than its samples need.
TEST(RunStore, AShortRunTakesLittle) {
  recorder::Run run("sweep", {8, 3});
  const std::uint8_t row[] = {1, 2};
  for (int s = 0; s < 52; ++s) run.append(s * 0.05, row);
  EXPECT_LE(run.bytes(), 2048u);
}

// A column is the place of a signal among those a run took, a sweep's output
// first: each signal's column and back, none for a signal not taken, and the
// columns in order. A signal's number is never taken for a column.
TEST(RunColumns, EachSignalHasThePlaceItWasTakenIn) {
  static_assert(!std::is_convertible_v<int, Column> && !std::is_convertible_v<Column, int>);
  const recorder::Run sweep("sweep", {8, 3, 1});
  const struct {
    int signal;
    std::optional<Column> column;
  } kCases[] = {{8, Column(0)}, {3, Column(1)}, {1, Column(2)}, {0, std::nullopt}, {9, std::nullopt}, {2, std::nullopt}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.signal);
    EXPECT_EQ(sweep.column_of(c.signal), c.column);
    if (c.column) EXPECT_EQ(sweep.signal_of(*c.column), c.signal);
  }
  std::vector<Column> columns;
  for (const Column c : sweep.columns()) columns.push_back(c);
  EXPECT_EQ(columns, (std::vector<Column>{Column(0), Column(1), Column(2)}));
  EXPECT_EQ(sweep.width(), 3u);
}

}  // namespace
}  // namespace korva::recorder
