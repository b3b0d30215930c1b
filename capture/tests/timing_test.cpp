// The times of a capture's samples on the virtual board, whose ramp gives each
// moment its count: each sample at its own conversion's time, also when its
// block waited for another program's operation on the bus, or was stopped in
// the middle of its read (and then flagged); and a paced row of two chips read
// in one operation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "korva/bus_operation.h"
#include "korva/capture/session.h"
#include "korva/korva_i2c.h"
#include "korva/sim/board.h"
#include "korva/testing/environment.h"

namespace korva::capture {
namespace {

using sim::Board;
using SimInput = sim::Input;
using Clock = std::chrono::steady_clock;

constexpr int kTemp = 0, kLight = 1, kR = 2, kV = 3, kExt1 = 4;

// A rising saw tooth from 1 to 255 every 10 ms: 25,400 counts a second.
constexpr double kRampPeriod = 0.01;
constexpr double kRampAmplitude = 127.0;
constexpr double kRampSlope = 2.0 * kRampAmplitude / kRampPeriod;

class TimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    board_ = std::make_unique<Board>(Board::attach(888));
  }
  void TearDown() override {
    for (pid_t child : children_) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
  Board& board() { return *board_; }

  // Runs `work` in a child process until the test ends.
  void beside(const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
      for (;;) work();
    }
    ASSERT_GT(child, 0);
    children_.push_back(child);
  }

  std::unique_ptr<Board> board_;
  std::vector<pid_t> children_;
};

// Each block of a capture: its times, one input's counts, and its marks.
struct Kept {
  std::vector<double> t;
  std::vector<double> counts;
  bool gap = false;
};

struct Keep : Listener {
  explicit Keep(std::size_t column) : column(column) {}
  void block(const Block& b) override {
    Kept k;
    for (std::size_t i = 0; i < b.samples; ++i) {
      k.t.push_back(b.t[i]);
      k.counts.push_back(b.count(i, column));
    }
    k.gap = b.gap;
    blocks.push_back(std::move(k));
  }
  std::size_t column;
  std::vector<Kept> blocks;
};

// The ramp's slope within a block: least squares over its longest run
// between two wraps of the saw tooth; 0 when no run spans 80 counts.
double slope_of(const Kept& k) {
  std::size_t best_from = 0, best_to = 0, from = 0;
  for (std::size_t i = 1; i <= k.t.size(); ++i) {
    if (i == k.t.size() || k.counts[i] < k.counts[i - 1] - 100) {
      if (i - from > best_to - best_from) best_from = from, best_to = i;
      from = i;
    }
  }
  if (best_to - best_from < 2 || k.counts[best_to - 1] - k.counts[best_from] < 80) return 0.0;
  double n = 0, st = 0, sc = 0, stt = 0, stc = 0;
  for (std::size_t i = best_from; i < best_to; ++i) {
    n += 1;
    st += k.t[i];
    sc += k.counts[i];
    stt += k.t[i] * k.t[i];
    stc += k.t[i] * k.counts[i];
  }
  return (n * stc - st * sc) / (n * stt - st * st);
}

// A ramp captured at the bus's pace, alone and beside other programs on the
// bus: every block's slope is the ramp's, block 0 too, unless the block is
// flagged as stopped within its read (which a busy machine may do to any).
// Timed from before the call, a block that waited for the bus spreads the wait
// over its samples and measures a slope a third to a half too low.
TEST_F(TimingTest, EachBlockOfARampHasTheRampsSlopeAlsoWhenItWaitedForTheBus) {
  board().set_input(SimInput::V, 128);
  board().set_input(SimInput::Light, 128);
  board().set_waveform(SimInput::V, {sim::WaveKind::Ramp, kRampPeriod, kRampAmplitude});
  board().set_waveform(SimInput::Light, {sim::WaveKind::Ramp, kRampPeriod, kRampAmplitude});
  struct Case {
    const char* what;
    std::function<void()> other;  // what a second program does, over and over
    std::vector<int> inputs;
    std::size_t column, block;
  };
  const auto hold_a_millisecond = [] {
    korva_bus_begin();
    AD_Read(888, 0);
    AD_Last(888, 0);
    const auto until = Clock::now() + std::chrono::milliseconds(1);
    while (Clock::now() < until) {
    }
    korva_bus_end();
  };
  const auto capture_too = [] {
    Session other(Settings{.inputs = {kR}, .count = 100'000});
    other.start();
    other.wait();
  };
  const Case cases[] = {
      {"alone", nullptr, {kV}, 0, 2048},
      {"beside a program that holds the bus a millisecond at a time", hold_a_millisecond, {kV}, 0, 2048},
      {"beside another capture at the bus's pace", capture_too, {kV}, 0, 2048},
      {"three inputs beside a program that holds the bus", hold_a_millisecond, {kTemp, kV, kLight}, 1, 512},
  };
  for (const Case& c : cases) {
    // A busy machine may stop the capture within most of its reads (each such
    // block flagged, and not judged), or slow one read more than another with
    // no stop at all (a neighbour on the same core): a run whose blocks could
    // not be judged, or whose slopes stray, is run again, up to ten times. A
    // fault of the times (a wait spread over a block, block 0 stretched) shows
    // in every run; the noise of a busy machine only in some.
    std::string strayed;
    bool good = false;
    for (int attempt = 0; attempt < 10 && !good; ++attempt) {
      if (c.other) beside(c.other);
      std::this_thread::sleep_for(std::chrono::milliseconds(c.other ? 50 : 0));
      Keep keep(c.column);
      Session session(Settings{.inputs = c.inputs, .count = 12 * c.block, .block = c.block});
      session.add(keep);
      session.start();
      session.wait();
      session.rethrow_error();
      TearDown();
      children_.clear();
      ASSERT_EQ(keep.blocks.size(), 12u) << c.what;
      EXPECT_EQ(session.summary().gaps,
                static_cast<std::uint64_t>(
                    std::count_if(keep.blocks.begin(), keep.blocks.end(), [](const Kept& k) { return k.gap; })))
          << c.what;
      std::size_t judged = 0;
      strayed.clear();
      for (std::size_t b = 0; b < keep.blocks.size(); ++b) {
        if (keep.blocks[b].gap) continue;
        const double slope = slope_of(keep.blocks[b]);
        if (slope == 0.0) continue;
        ++judged;
        if (std::abs(slope / kRampSlope - 1.0) > 0.04)
          strayed += " block " + std::to_string(b) + ": " + std::to_string(slope / kRampSlope);
      }
      good = judged >= 2 && strayed.empty();
      if (judged < 2) strayed = " fewer than two blocks could be judged";
    }
    EXPECT_TRUE(good) << c.what << ", the slope against the ramp's in the last of ten runs:" << strayed;
  }
}

// A capture in a child process stopped in the middle of its reads: a block
// whose read the stop fell in is flagged, its slope off; every block not
// flagged keeps the ramp's slope; and the stop shows, as a flagged block or
// (had it fallen between two reads) as a jump between two blocks.
TEST_F(TimingTest, ABlockStoppedWithinItsReadIsFlagged) {
  board().set_input(SimInput::V, 128);
  board().set_waveform(SimInput::V, {sim::WaveKind::Ramp, kRampPeriod, kRampAmplitude});
  // A busy machine may slow a read that no stop fell in: a run with a block
  // not flagged whose slope strays is run again, up to five times. A stop
  // that is never flagged shows in every run, as the block it fell in.
  std::string wrong;
  for (int attempt = 0; attempt < 5 && (attempt == 0 || !wrong.empty()); ++attempt) {
    wrong.clear();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(out[0]);
      Keep keep(0);
      Session session(Settings{.inputs = {kV}, .duration_s = 0.6, .block = 2000});
      session.add(keep);
      session.start();
      session.wait();
      bool ok = !session.error();
      for (const Kept& k : keep.blocks) {
        const double report[4] = {k.t.front(), k.t.back(), slope_of(k), k.gap ? 1.0 : 0.0};
        ok = ok && write(out[1], report, sizeof report) == sizeof report;
      }
      _exit(ok ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    close(out[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(child, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(child, SIGCONT);
    std::vector<std::array<double, 4>> blocks;
    std::array<double, 4> report{};
    while (read(out[0], report.data(), sizeof report) == static_cast<ssize_t>(sizeof report)) blocks.push_back(report);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GE(blocks.size(), 3u);
    bool stop_seen = false;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      const auto& [first, last, slope, gap] = blocks[b];
      if (gap != 0.0) {
        stop_seen = true;
      } else if (slope != 0.0 && std::abs(slope / kRampSlope - 1.0) > 0.04) {
        wrong += " block " + std::to_string(b) + " is not flagged, its slope " + std::to_string(slope / kRampSlope);
      }
      if (b > 0 && first - blocks[b - 1][1] > 0.08) stop_seen = true;
    }
    if (!stop_seen) wrong += " the 100 ms stop shows nowhere";
  }
  EXPECT_TRUE(wrong.empty()) << "in the last of five runs:" << wrong;
}

// A paced row of inputs of both chips is read in one operation on the bus:
// another program's output writes never fall between the two chips' reads, so
// an output wired to an input of each chip reads the same in both, and the
// row's one time is that of both.
TEST_F(TimingTest, APacedRowOfTwoChipsIsOneOperationOnTheBus) {
  board().wire(SimInput::V, {0, 0.0});
  board().wire(SimInput::Ext1, {0, 0.0});
  beside([] {
    // A new output in each operation, held a little while, so that the turn
    // comes to it between any two operations of the capture.
    static std::uint8_t value = 0;
    korva_bus_begin();
    DA_Write(888, 0, 0x44, value++);
    const auto until = Clock::now() + std::chrono::microseconds(100);
    while (Clock::now() < until) {
    }
    korva_bus_end();
  });
  // The other program's writes must go on during the capture for the rows to
  // show anything: a busy machine that keeps it off the processor gets
  // another run. Whatever the run, no row may have its chips read apart.
  std::size_t changed = 0;
  for (int attempt = 0; attempt < 5 && changed <= 100; ++attempt) {
    Keep v(0), ext1(1);
    Session session(Settings{.inputs = {kV, kExt1}, .rate = 5000, .count = 3000});
    session.add(v);
    session.add(ext1);
    session.start();
    session.wait();
    session.rethrow_error();
    std::size_t rows = 0, apart = 0;
    changed = 0;
    for (std::size_t b = 0; b < v.blocks.size(); ++b) {
      for (std::size_t i = 0; i < v.blocks[b].counts.size(); ++i) {
        ++rows;
        apart += v.blocks[b].counts[i] != ext1.blocks[b].counts[i] ? 1 : 0;
        if (rows > 1 && i > 0) changed += v.blocks[b].counts[i] != v.blocks[b].counts[i - 1] ? 1 : 0;
      }
    }
    EXPECT_EQ(rows, 3000u);
    EXPECT_EQ(apart, 0u) << "rows in which the two chips read different outputs";
  }
  EXPECT_GT(changed, 100u) << "the other program's writes went on during the capture, in none of five runs";
}

}  // namespace
}  // namespace korva::capture
