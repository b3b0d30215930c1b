// The capture library on the virtual board: this program links the virtual
// libio.so, so the driver the library loads binds to the board, whose converter
// model, waveforms and patch wires give every capture a known answer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <numbers>
#include <numeric>
#include <thread>
#include <vector>

#include "korva/automation/runtime_error.h"
#include "korva/bus_operation.h"
#include "korva/capture/capture.h"
#include "korva/korva_i2c.h"
#include "korva/sim/board.h"
#include "korva/testing/environment.h"

// Allocations anywhere in the process, for the test that a running capture
// makes none per sample.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace
// GCC takes free() of what this operator new returned for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace korva::capture {
namespace {

namespace ka = korva::automation;
using sim::Board;
using SimInput = sim::Input;

constexpr int kTemp = 0, kLight = 1, kR = 2, kV = 3, kExt1 = 4;

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    board_ = std::make_unique<Board>(Board::attach(888));
  }
  Board& board() { return *board_; }

  static Captured take(Settings s) { return capture_all(s); }

  std::unique_ptr<Board> board_;
};

// The frequency of a signal from the times its samples cross `level` rising:
// one over the middle one of the periods between crossings. A sample's time
// within a held read is where the read's bytes stood had the bus gone at an
// even pace; a busy machine that stops the process within a read moves the
// crossings near that, and the middle period stays.
double frequency(const Captured& c, std::size_t width, std::size_t column, double level) {
  std::vector<double> crossings;
  for (std::size_t i = 1; i < c.t.size(); ++i) {
    const double a = c.counts[(i - 1) * width + column], b = c.counts[i * width + column];
    if (a < level && b >= level) {
      // Between the two samples, where the straight line between them crosses.
      crossings.push_back(c.t[i - 1] + (c.t[i] - c.t[i - 1]) * (level - a) / (b - a));
    }
  }
  if (crossings.size() < 2) return 0.0;
  std::vector<double> periods;
  for (std::size_t i = 1; i < crossings.size(); ++i) periods.push_back(crossings[i] - crossings[i - 1]);
  std::nth_element(periods.begin(), periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2), periods.end());
  return 1.0 / periods[periods.size() / 2];
}

TEST_F(CaptureTest, ASineComesBackAtItsFrequencyFromTheSampleTimes) {
  board().set_input(SimInput::V, 128);
  board().set_waveform(SimInput::V, {sim::WaveKind::Sine, 0.1, 100.0});
  struct Case {
    const char* what;
    double rate;
    std::vector<int> inputs;
  };
  for (const Case& c : {Case{"held read of one input", kBusPace, {kV}},
                        Case{"held read of three inputs of chip 0", kBusPace, {kTemp, kV, kLight}},
                        Case{"paced at 2000/s", 2000.0, {kV, kExt1}}}) {
    Settings s;
    s.inputs = c.inputs;
    s.rate = c.rate;
    s.duration_s = 1.05;
    const Captured got = take(s);
    const auto column = static_cast<std::size_t>(std::find(c.inputs.begin(), c.inputs.end(), kV) - c.inputs.begin());
    ASSERT_GT(got.t.size(), 100u) << c.what;
    EXPECT_NEAR(frequency(got, c.inputs.size(), column, 128.0), 10.0, 0.2) << c.what;
    EXPECT_TRUE(std::is_sorted(got.t.begin(), got.t.end())) << c.what;
    EXPECT_EQ(got.t.front(), 0.0) << c.what;
    EXPECT_LT(got.t.back(), 1.05) << c.what;
  }
}

TEST_F(CaptureTest, HeldReadsGiveEachInputItsOwnCountAndAnUnansweringChipIsFlagged) {
  const std::uint8_t counts[] = {11, 22, 33, 44, 155, 166, 177, 188};
  for (int i = 0; i < sim::kInputCount; ++i) board().set_input(static_cast<SimInput>(i), counts[i]);
  struct Case {
    std::vector<int> inputs;
  };
  for (const Case& c : {Case{{kR}}, Case{{kV, kTemp}}, Case{{kLight, kR, kV, kTemp}}, Case{{7, 5}}}) {
    Settings s;
    s.inputs = c.inputs;
    s.count = 700;  // more than two blocks
    const Captured got = take(s);
    ASSERT_EQ(got.t.size(), 700u);
    for (std::size_t k = 0; k < 700; ++k) {
      for (std::size_t i = 0; i < c.inputs.size(); ++i) {
        ASSERT_EQ(got.counts[k * c.inputs.size() + i], counts[c.inputs[i]]) << "sample " << k << " input " << i;
      }
    }
    EXPECT_FALSE(got.summary.no_answer);
  }

  board().set_absent(0, true);
  Settings s;
  s.inputs = {kV};
  s.count = 10;
  std::vector<bool> flagged;
  Capture capture(s);
  const Summary summary = capture.run([&](const Block& b) {
    flagged.push_back(b.no_answer);
    for (std::size_t k = 0; k < b.samples; ++k) EXPECT_EQ(b.count(k, 0), 255);
  });
  EXPECT_EQ(flagged, std::vector<bool>{true});
  EXPECT_TRUE(summary.no_answer);
}

// An input that crosses the level all the time (noise around it): the trigger
// still comes only after the samples it keeps before it, never among them.
TEST_F(CaptureTest, TheTriggerWaitsForTheSamplesItKeepsBeforeIt) {
  board().set_input(SimInput::V, 128);
  board().set_waveform(SimInput::V, {sim::WaveKind::Noise, 1.0, 120.0});
  Settings s;
  s.inputs = {kV};
  s.count = 200;
  s.trigger = Trigger{kV, 150.0, Edge::Rising, 100, 2.0};
  const Captured got = take(s);
  ASSERT_TRUE(got.summary.triggered);
  ASSERT_EQ(got.t.size(), 200u);
  EXPECT_EQ(got.t[100], 0.0);
  EXPECT_LT(got.t[0], got.t[99]);
  EXPECT_LT(got.t[99], 0.0);
  EXPECT_LT(got.counts[99], 150);
  EXPECT_GE(got.counts[100], 150);
}

TEST_F(CaptureTest, TheTriggerFindsTheCrossingAndKeepsTheSamplesBeforeIt) {
  board().set_input(SimInput::V, 128);
  board().set_waveform(SimInput::V, {sim::WaveKind::Sine, 0.2, 100.0});
  struct Case {
    Edge edge;
    double rate;
  };
  for (const Case& c : {Case{Edge::Rising, kBusPace}, Case{Edge::Falling, kBusPace}, Case{Edge::Rising, 1000.0},
                        Case{Edge::Falling, 1000.0}}) {
    Settings s;
    s.inputs = {kLight, kV};
    s.rate = c.rate;
    s.count = 400;
    s.trigger = Trigger{kV, 150.0, c.edge, 100, 2.0};
    const Captured got = take(s);
    ASSERT_TRUE(got.summary.triggered);
    ASSERT_EQ(got.t.size(), 400u);
    // The trigger sample is at time 0, after the 100 kept before it.
    EXPECT_EQ(got.t[100], 0.0);
    EXPECT_LT(got.t[99], 0.0);
    EXPECT_TRUE(std::is_sorted(got.t.begin(), got.t.end()));
    const auto v = [&](std::size_t k) { return got.counts[k * 2 + 1]; };
    if (c.edge == Edge::Rising) {
      EXPECT_LT(v(99), 150);
      EXPECT_GE(v(100), 150);
    } else {
      EXPECT_GT(v(99), 150);
      EXPECT_LE(v(100), 150);
    }
  }
}

TEST_F(CaptureTest, ATriggerThatNeverComesEndsAtItsTimeOut) {
  board().set_input(SimInput::V, 100);
  Settings s;
  s.inputs = {kV};
  s.rate = 500;
  s.trigger = Trigger{kV, 200.0, Edge::Rising, 10, 0.3};
  const auto start = std::chrono::steady_clock::now();
  const Captured got = take(s);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(got.summary.timed_out);
  EXPECT_FALSE(got.summary.triggered);
  EXPECT_TRUE(got.t.empty());
  EXPECT_GE(took, 0.3);
  EXPECT_LT(took, 2.0);
}

// The time constant of a charging curve towards 255: the slope of
// ln(255 - count) over time, where the count is neither near 0 nor near 255.
double fitted_time_constant(const Captured& c) {
  double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
  for (std::size_t k = 0; k < c.t.size(); ++k) {
    const double left = 255.0 - c.counts[k];
    if (left < 20.0 || left > 235.0) continue;
    const double y = std::log(left);
    n += 1;
    st += c.t[k];
    sy += y;
    stt += c.t[k] * c.t[k];
    sty += c.t[k] * y;
  }
  const double slope = (n * sty - st * sy) / (n * stt - st * st);
  return -1.0 / slope;
}

TEST_F(CaptureTest, AnRcWiresStepResponseFitsItsTimeConstant) {
  for (double tau : {0.05, 0.2}) {
    board().wire(SimInput::V, {0, tau});
    sweep({.output = 0, .values = {0}, .settle_s = 10 * tau, .inputs = {kV}});
    ASSERT_EQ(board().input_now(SimInput::V), 0);
    Settings s;
    s.inputs = {kV};
    s.rate = 2000;
    s.duration_s = 4 * tau;
    s.steps = {{0, 255}};
    const Captured got = take(s);
    ASSERT_GT(got.t.size(), 100u);
    EXPECT_LT(got.counts.front(), 40) << "the step is made just before the first sample";
    EXPECT_NEAR(fitted_time_constant(got), tau, 0.05 * tau);
  }
}

TEST_F(CaptureTest, ASweepOfAnOutputWiredToAnInputReadsBackTheValuesSet) {
  board().wire(SimInput::V, {0, 0.0});
  board().wire(SimInput::Ext2, {1, 0.0});
  board().set_input(SimInput::Light, 77);
  std::vector<std::uint8_t> values;
  for (int v = 0; v <= 255; v += 15) values.push_back(static_cast<std::uint8_t>(v));
  const SweepResult out1 = sweep({.output = 0, .values = values, .settle_s = 0.001, .inputs = {kV, kLight}});
  ASSERT_EQ(out1.values, values);
  ASSERT_EQ(out1.counts.size(), values.size() * 2);
  for (std::size_t k = 0; k < values.size(); ++k) {
    EXPECT_EQ(out1.counts[2 * k], values[k]);
    EXPECT_EQ(out1.counts[2 * k + 1], 77);
  }
  const SweepResult out2 = sweep({.output = 1, .values = {200, 3}, .settle_s = 0, .inputs = {5}});
  EXPECT_EQ(out2.counts, (std::vector<std::uint8_t>{200, 3}));
  EXPECT_EQ(board().output(1), 3) << "the output stays at the last step";
}

TEST_F(CaptureTest, ACaptureEndsByCountByDurationOrByAStopFromAnotherThread) {
  for (double rate : {kBusPace, 400.0}) {
    Settings by_count;
    by_count.inputs = {kV};
    by_count.rate = rate;
    by_count.count = 123;
    const Captured counted = take(by_count);
    ASSERT_EQ(counted.t.size(), 123u);
    // The rate: the asked one, or at the bus's pace 122 steps in the time from
    // the first sample to the last.
    EXPECT_DOUBLE_EQ(counted.summary.seconds, counted.t.back() - counted.t.front());
    EXPECT_DOUBLE_EQ(counted.summary.rate, rate == kBusPace ? 122.0 / counted.summary.seconds : rate);

    Settings by_duration = by_count;
    by_duration.count.reset();
    by_duration.duration_s = 0.25;
    const Captured timed = take(by_duration);
    EXPECT_LT(timed.t.back(), 0.25);
    EXPECT_GT(timed.t.back(), 0.2);
    // A count far beyond what the duration takes is only a bound: nothing is
    // made ready for it.
    Settings bounded = by_duration;
    bounded.count = 1'000'000'000'000;
    EXPECT_LT(take(bounded).t.back(), 0.25);

    Settings forever = by_count;
    forever.count.reset();
    Capture capture(forever);
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      capture.stop();
    });
    std::uint64_t next = 0;
    const Summary summary = capture.run([&](const Block& b) {
      EXPECT_EQ(b.first, next) << "blocks follow one another";
      next += b.samples;
    });
    stopper.join();
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.samples, next);
    EXPECT_GT(summary.seconds, 0.15);
    EXPECT_LT(summary.seconds, 2.0) << "it stopped when asked, not at some other end";
  }
}

TEST_F(CaptureTest, ARunningCaptureAllocatesNothingPerSample) {
  const auto allocations = [](std::uint64_t count, double rate) {
    Settings s;
    s.inputs = {kTemp, kV};
    s.rate = rate;
    s.count = count;
    Capture capture(s);
    std::uint64_t seen = 0;
    const long before = g_allocations.load();
    capture.run([&](const Block& b) { seen += b.samples; });
    EXPECT_EQ(seen, count);
    return g_allocations.load() - before;
  };
  allocations(1, kBusPace);  // the driver loaded and bound
  const long few = allocations(100, kBusPace);
  EXPECT_EQ(allocations(20000, kBusPace), few);
  const long paced_few = allocations(5, 5000.0);
  EXPECT_EQ(allocations(500, 5000.0), paced_few);
}

// Runs a capture of `s` in a child process, which hands the capture and the sum
// of its blocks' missed points to `report` with the write end of a pipe and ends
// with its answer (0 when it wrote all). Returns the child and the pipe's read
// end in `from_child`.
template <class Report>
pid_t capture_in_child(const Settings& s, int& from_child, Report report) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    Capture capture(s);
    Captured got;
    std::uint64_t missed_in_blocks = 0;
    got.summary = capture.run([&](const Block& b) {
      got.t.insert(got.t.end(), b.t.begin(), b.t.end());
      got.counts.insert(got.counts.end(), b.counts.begin(), b.counts.end());
      missed_in_blocks += b.missed;
    });
    _exit(report(got, missed_in_blocks, out[1]) ? 0 : 1);
  }
  close(out[1]);
  from_child = out[0];
  return child;
}

// A paced capture in a child process that is stopped for a while: the points
// of the stop are counted as missed, and the samples stay on the grid.
TEST_F(CaptureTest, APacedCaptureKeepsItsGridAndCountsWhatItMissedWhileStopped) {
  constexpr double rate = 100.0;
  Settings s;
  s.inputs = {kV};
  s.rate = rate;
  s.duration_s = 1.5;
  int out[2] = {-1, -1};
  const pid_t child = capture_in_child(s, out[0], [](const Captured& got, std::uint64_t missed_in_blocks, int fd) {
    const std::uint64_t head[3] = {got.t.size(), got.summary.missed, missed_in_blocks};
    const auto bytes = static_cast<ssize_t>(got.t.size() * sizeof(double));
    return write(fd, head, sizeof head) == sizeof head && write(fd, got.t.data(), got.t.size() * sizeof(double)) == bytes;
  });
  ASSERT_GT(child, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  kill(child, SIGSTOP);
  const auto stopped_at = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(child, SIGCONT);
  const double stopped_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped_at).count();
  std::uint64_t head[3] = {0, 0, 0};
  ASSERT_EQ(read(out[0], head, sizeof head), static_cast<ssize_t>(sizeof head));
  std::vector<double> t(head[0]);
  std::size_t got = 0;
  while (got < t.size() * sizeof(double)) {
    const ssize_t n = read(out[0], reinterpret_cast<char*>(t.data()) + got, t.size() * sizeof(double) - got);
    ASSERT_GT(n, 0);
    got += static_cast<std::size_t>(n);
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // A machine busy with other work may miss a few more points than the stop's
  // (each counted too); the stop's are always among them. The stop is timed
  // from outside, from before SIGSTOP takes hold to after SIGCONT was sent, so
  // on a busy machine (or under a sanitizer) it measures a little longer than
  // the child was stopped: a tenth of it is allowed for that.
  const std::uint64_t samples = head[0], missed = head[1];
  EXPECT_GE(static_cast<double>(missed) + 3.0, 0.9 * stopped_s * rate) << "stopped for " << stopped_s << " s";
  EXPECT_EQ(head[2], missed) << "each missed point is told with the block after it";
  EXPECT_NEAR(static_cast<double>(samples + missed), 150.0, 2.0) << "every grid point in 1.5 s, taken or missed";
  // The stop shows as one long gap, and after it the samples are still on the
  // grid the capture began with, not on one started anew when the process went
  // on. A sample's time lies after its point by the wake-up and half the read,
  // which a busy machine (or a sanitizer) makes longer; before and after the
  // stop the usual such lateness is the same, a part of a step apart at most.
  std::size_t long_gaps = 0;
  std::vector<double> before_stop, after_stop;  // each sample's lateness, in steps of the grid (-0.5 to 0.5)
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (k > 0 && t[k] - t[k - 1] > stopped_s / 2) ++long_gaps;
    // Times count from the first sample, which may itself lie a little late.
    const double points = t[k] * rate;
    (long_gaps == 0 ? before_stop : after_stop).push_back(points - std::round(points));
  }
  EXPECT_EQ(long_gaps, 1u);
  ASSERT_GE(before_stop.size(), 10u);
  ASSERT_GE(after_stop.size(), 10u);
  // The usual lateness as the direction of the mean of the points on a circle
  // one step round, so that a little early (0.98) and a little late (0.02) agree.
  const auto usual = [](const std::vector<double>& v) {
    double x = 0.0, y = 0.0;
    for (const double step : v) {
      x += std::cos(2.0 * std::numbers::pi * step);
      y += std::sin(2.0 * std::numbers::pi * step);
    }
    return std::atan2(y, x) / (2.0 * std::numbers::pi);
  };
  const double apart = std::abs(usual(after_stop) - usual(before_stop));
  EXPECT_LT(std::min(apart, 1.0 - apart), 0.25) << "the usual lateness, before the stop " << usual(before_stop)
                                                << " and after it " << usual(after_stop) << " steps";
}

// A long held capture beside another program's scans of the same chip: each
// block is one operation (no scan's control byte lands inside one, which would
// turn the held read onto another input), and the bus is given up between
// blocks, so the scans go on while the capture runs: the first of them end
// before the capture does, whatever the machine's load (a bus held for the
// whole capture would let none through before its end). The two processes share
// the monotonic clock.
TEST_F(CaptureTest, ALongCaptureSharesTheBusBlockByBlock) {
  const std::uint8_t counts[] = {11, 22, 33, 44};
  for (int i = 0; i < 4; ++i) board().set_input(static_cast<SimInput>(i), counts[i]);
  Settings s;
  s.inputs = {kV};
  s.duration_s = 1.5;
  int out[2] = {-1, -1};
  const pid_t child = capture_in_child(s, out[0], [](const Captured& got, std::uint64_t, int fd) {
    const auto wrong = std::count_if(got.counts.begin(), got.counts.end(), [](std::uint8_t c) { return c != 44; });
    const auto ended = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::int64_t report[3] = {static_cast<std::int64_t>(got.t.size()), static_cast<std::int64_t>(wrong),
                                    static_cast<std::int64_t>(ended)};
    return write(fd, report, sizeof report) == sizeof report;
  });
  ASSERT_GT(child, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int wrong = 0;
  std::int64_t tenth_scan_done = 0;
  for (int n = 0; n < 300; ++n) {
    korva_bus_begin();
    KORVA_Write(888, 0, 0x44);
    AD_Read(888, 0);
    std::uint8_t got[4];
    for (int i = 0; i < 3; ++i) got[i] = AD_Next(888, 0);
    got[3] = AD_Last(888, 0);
    korva_bus_end();
    wrong += std::equal(got, got + 4, counts) ? 0 : 1;
    if (n == 9) tenth_scan_done = std::chrono::steady_clock::now().time_since_epoch().count();
  }
  std::int64_t report[3] = {0, 0, 0};
  ASSERT_EQ(read(out[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(wrong, 0) << "scans read wrong beside the capture";
  EXPECT_GT(report[0], 10000);
  EXPECT_EQ(report[1], 0) << "of " << report[0] << " samples, wrong ones";
  EXPECT_LT(tenth_scan_done, report[2]) << "the scans waited for the capture to end";
}

TEST_F(CaptureTest, SettingsThatCannotBeCapturedAreTheControlsRunTimeErrors) {
  const auto number = [](const Settings& s) {
    try {
      Capture c(s);
    } catch (const ka::RuntimeError& e) {
      return e.number();
    }
    return 0;
  };
  struct Case {
    const char* what;
    std::function<void(Settings&)> change;
    int error;
  };
  const Case cases[] = {
      {"a port the board does not take", [](Settings& s) { s.port = 0x300; }, ka::err::InvalidPropertyValue},
      {"no inputs", [](Settings& s) { s.inputs.clear(); }, ka::err::InvalidProcedureCall},
      {"an input twice", [](Settings& s) { s.inputs = {kV, kV}; }, ka::err::InvalidProcedureCall},
      {"no such input", [](Settings& s) { s.inputs = {8}; }, ka::err::InvalidProcedureCall},
      {"two chips at the bus's pace", [](Settings& s) { s.inputs = {kV, kExt1}; }, ka::err::InvalidProcedureCall},
      {"a negative rate", [](Settings& s) { s.rate = -1; }, ka::err::InvalidProcedureCall},
      {"a rate whose grid step overflows", [](Settings& s) { s.rate = 1e-10; }, ka::err::InvalidProcedureCall},
      {"the smallest rate there is", [](Settings& s) { s.rate = 5e-324; }, ka::err::InvalidProcedureCall},
      {"just below the slowest rate", [](Settings& s) { s.rate = 0.99e-6; }, ka::err::InvalidProcedureCall},
      {"the slowest rate", [](Settings& s) { s.rate = 1e-6; }, 0},
      {"a count of 0", [](Settings& s) { s.count = 0; }, ka::err::InvalidProcedureCall},
      {"a trigger on an input not captured", [](Settings& s) { s.trigger = Trigger{kTemp, 100, Edge::Rising, 0, 0}; },
       ka::err::InvalidProcedureCall},
      {"as many samples before the trigger as in all",
       [](Settings& s) {
         s.count = 10;
         s.trigger = Trigger{kV, 100, Edge::Rising, 10, 0};
       },
       ka::err::InvalidProcedureCall},
      {"an output out3", [](Settings& s) { s.steps = {{2, 0}}; }, ka::err::InvalidProcedureCall},
      {"two chips paced on port 956",
       [](Settings& s) {
         s.port = 956;
         s.inputs = {kV, kExt1};
         s.rate = 10;
       },
       0},
  };
  for (const Case& c : cases) {
    Settings s;
    s.inputs = {kV};
    c.change(s);
    EXPECT_EQ(number(s), c.error) << c.what;
  }
}

}  // namespace
}  // namespace korva::capture
