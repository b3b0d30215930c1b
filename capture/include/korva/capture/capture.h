// The capture library, libkorva_capture.so: samples of the board's inputs at a
// fixed pace or at the bus's own pace, with a trigger, output steps and sweeps,
// handed on in blocks as they come.
//
// It drives the board through the same bus driver as the board control
// (libKorva_i2c.so, found and loaded the same way), so it works on the parallel
// port, on the virtual board and on an I2C adapter alike. Each block is one
// operation on the bus, and between blocks other programs may have the bus.
//
// The converter starts a conversion at each acknowledge of a read, so a read
// held open (one control byte, then byte after byte) gives a fresh sample every
// byte: about 60 port accesses a sample instead of the 505 of a whole reading.
//
// Errors are the board control's: a run-time error (RuntimeError of
// korva/automation/runtime_error.h) with its number and text for a driver that
// cannot be loaded (53) or lacks a function (453), for settings that cannot be
// captured (5, Invalid procedure call or argument) and for a port address the
// board does not take (380, Invalid property value); what the driver or the port
// service raises (the driver's range check, no parallel port) reaches the
// caller unchanged, after the blocks already delivered.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korva/board/facts.h"

namespace korva::capture {

// The eight inputs by number, in the board's order: 0 temp, 1 light, 2 r, 3 v
// (chip 0), 4 ext1 .. 7 ext4 (chip 1). Input n is pin n % 4 of chip n / 4
// (korva/board/facts.h).
inline constexpr int kInputCount = korva::board::kInputCount;
std::string_view input_name(int input);
std::optional<int> input_from_name(std::string_view name);

// The outputs: 0 is out1 (chip 0), 1 is out2 (chip 1).
std::string_view output_name(int output);
std::optional<int> output_from_name(std::string_view name);

// The port addresses the board takes, as the board control: 888, 956 and 632.
bool port_accepted(std::uint16_t port);

// A rate of 0 means the bus's pace: the held read, as fast as the bus goes.
inline constexpr double kBusPace = 0.0;

enum class Edge { Rising, Falling };

// The capture starts when `input` crosses `level` (counts): rising, a sample
// below the level followed by one at or above it; falling, above then at or
// below. The sample at or past the level is the trigger sample, at time 0;
// `pre` samples before it are kept (at negative times). Without a crossing in
// `timeout_s` seconds (0: wait for ever) the capture ends with no samples.
struct Trigger {
  int input = 3;
  double level = 128.0;
  Edge edge = Edge::Rising;
  std::size_t pre = 0;
  double timeout_s = 0.0;
};

// An output set before the first sample (a step at time 0).
struct OutputStep {
  int output = 0;
  std::uint8_t value = 0;
};

struct Settings {
  std::uint16_t port = 888;
  std::vector<int> inputs;  // at least one; at the bus's pace all of one chip
  double rate = kBusPace;   // samples a second, or kBusPace
  // The end: after `count` samples, or at the first sample `duration_s` or
  // more after the first (the trigger sample with a trigger), or at stop(),
  // whichever comes first. Neither: until stop().
  std::optional<std::uint64_t> count;
  std::optional<double> duration_s;
  std::optional<Trigger> trigger;
  std::vector<OutputStep> steps;
  // Samples per block: 0 chooses (paced, about 0.1 s of samples; at the bus's
  // pace one read of 256 bytes, some 17 ms on a real port, so that others
  // sharing the bus wait little). At most 8191 bytes' worth at the bus's pace.
  std::size_t block = 0;
};

// One block of samples, valid during the callback only.
struct Block {
  std::size_t samples = 0;
  std::size_t inputs = 0;
  // Seconds from the first sample (from the trigger sample with a trigger), to
  // the microsecond: the moment the sample's conversion was made, timed from
  // the moment its read had the bus (a wait for another program's operation
  // is not in it). A sample of several inputs: the middle of their
  // conversions; of two chips (paced), the middle of the first chip's, the
  // second chip's read following in the same operation on the bus.
  std::span<const double> t;
  // samples x inputs counts, one sample after the other, in the order of
  // Settings::inputs.
  std::span<const std::uint8_t> counts;
  std::uint64_t first = 0;   // number of the block's first sample in the capture
  // Grid points of a paced capture that passed without a sample since the
  // block before (the capture could not keep up: the process was stopped, the
  // machine busy). They are counted, never filled in.
  std::uint64_t missed = 0;
  // A converter the block reads did not acknowledge its address: its readings
  // in this block are 255 and are no data.
  bool no_answer = false;
  // Samples of a paced capture taken late: their conversion more than 1 ms (or
  // half a step, if less) after their grid point. They are kept, at their own
  // times.
  std::uint64_t late = 0;
  // The block's read took longer than its bytes at the bus's pace (the process
  // was stopped within it: preempted, or held by a debugger): its samples'
  // times are spread evenly over the read and uncertain by up to that delay.
  bool gap = false;
  // A sweep's blocks: the value the output was set to for each sample (empty
  // in a capture).
  std::span<const std::uint8_t> set;

  std::uint8_t count(std::size_t sample, std::size_t input) const { return counts[sample * inputs + input]; }
};

struct Summary {
  std::uint64_t samples = 0;
  std::uint64_t missed = 0;
  double rate = 0.0;         // the rate asked for, or the one measured at the bus's pace
  double seconds = 0.0;      // from the first sample to the last
  bool triggered = false;
  bool timed_out = false;    // the trigger did not come in its time-out
  bool stopped = false;      // ended by stop()
  bool no_answer = false;    // some block had a converter that did not answer
  std::uint64_t late = 0;    // samples taken late (Block::late)
  std::uint64_t gaps = 0;    // blocks whose read was stopped within (Block::gap)
  // Time 0 (the first sample's, or the trigger sample's) and a paced capture's
  // grid point 0, on the monotonic clock (CLOCK_MONOTONIC nanoseconds): for
  // lining the samples up with other clocks' readings. 0 before the first sample.
  std::int64_t origin_ns = 0;
  std::int64_t grid_ns = 0;
};

class Capture {
 public:
  // Checks the settings (RuntimeError 5 or 380); touches no bus.
  explicit Capture(Settings settings);
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  const Settings& settings() const { return settings_; }

  // Runs the capture on this thread, calling `on_block` with each block as it
  // is complete. Every buffer is allocated before the first sample: nothing is
  // allocated per sample while it runs.
  Summary run(const std::function<void(const Block&)>& on_block);

  // Ends a run from any thread (or a signal handler) after the read in
  // progress; a capture stopped before its run starts ends at once.
  void stop() noexcept { stop_.store(true, std::memory_order_relaxed); }
  // A flag of the caller's that also ends the run once it is true (a signal
  // handler's flag, say); it must outlive the run.
  void stop_when(const std::atomic<bool>* flag) noexcept { also_stop_ = flag; }

 private:
  Settings settings_;
  std::atomic<bool> stop_{false};
  const std::atomic<bool>* also_stop_ = nullptr;
};

// A staircase on one output: each value written, `settle_s` seconds waited,
// then one reading of each input. The readings come back value by value,
// inputs.size() counts for each, in the order of `inputs`.
struct SweepSettings {
  std::uint16_t port = 888;
  int output = 0;
  std::vector<std::uint8_t> values;
  double settle_s = 0.01;
  std::vector<int> inputs;
};

struct SweepResult {
  std::vector<std::uint8_t> values;  // the values written, up to where it ended
  std::vector<std::uint8_t> counts;  // values.size() x inputs
  bool no_answer = false;
  bool stopped = false;
};

SweepResult sweep(const SweepSettings& settings, const std::atomic<bool>* stop = nullptr);

// Capture all the data in memory: a convenience over Capture::run for callers
// that want the whole capture at once (korvactl, Python).
struct Captured {
  std::vector<double> t;
  std::vector<std::uint8_t> counts;  // samples x inputs
  Summary summary;
};
Captured capture_all(const Settings& settings, const std::atomic<bool>* stop = nullptr);

}  // namespace korva::capture
