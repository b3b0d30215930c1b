/*
 * Checks the settings of each kind of session and wraps captures and sweeps in calls that block
 * until they end. Session's constructors run the check() overloads, so bad settings throw before a
 * driver is loaded or a thread started. The wrappers build a Session, add a listener of their own
 * and hand both thread and stop flag to run_to_end(). Blocks arrive on the session's thread while
 * the caller's waits, so results are read only after the wait, and every listener must outlive its
 * session.
 */
#include "korva/capture/capture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "checks.h"
#include "driver_bus.h"
#include "korva/automation/runtime_error.h"
#include "korva/capture/session.h"

namespace korva::capture {

namespace ka = korva::automation;

namespace {

using korva::board::chip_of;
using korva::board::kInputNames;
constexpr const char* kSource = "Korvalab capture";

// How often a wrapper below looks at its caller's stop flag while its session runs.
constexpr double kFlagLookSeconds = 0.002;
// The slowest paced rate taken: one sample every 1,000,000 seconds.
constexpr double kSlowestRate = 1e-6;

void check_port(std::uint16_t port) {
  if (!port_accepted(port)) {
    throw ka::RuntimeError(ka::err::InvalidPropertyValue,
                           std::string(ka::standard_description(ka::err::InvalidPropertyValue)) +
                               ": the board takes the port addresses 888, 956 and 632 (0x378, 0x3BC, 0x278), not " +
                               std::to_string(port),
                           kSource);
  }
}

// The range test comes before the duplicate test because the latter's message indexes kInputNames.
// A list of {0, 2, 0} fails at i = 2, j = 0.
void check_inputs(const std::vector<int>& inputs) {
  if (inputs.empty()) detail::invalid("no input to capture");
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i] < 0 || inputs[i] >= kInputCount) detail::invalid("no input " + std::to_string(inputs[i]));
    for (std::size_t j = 0; j < i; ++j) {
      if (inputs[j] == inputs[i]) detail::invalid("input " + std::string(kInputNames[inputs[i]]) + " named twice");
    }
  }
}

void check_output(int output) {
  if (output != 0 && output != 1) detail::invalid("the outputs are out1 and out2");
}

// Runs `session` to its end on this thread's behalf, ending it too once `flag`
// (if any) is true; throws what ended it.
void run_to_end(Session& session, const std::function<bool()>& flag) {
  // A stop set before start() stays set: the session still starts and ends in the ordinary way,
  // but a capture then takes no sample.
  if (flag()) session.stop();
  session.start();
  while (!session.wait(kFlagLookSeconds)) {
    if (flag()) session.stop();
  }
  session.rethrow_error();
}

}  // namespace

namespace detail {

[[noreturn]] void invalid(const std::string& what) {
  throw ka::RuntimeError(ka::err::InvalidProcedureCall,
                         std::string(ka::standard_description(ka::err::InvalidProcedureCall)) + ": " + what, kSource);
}

void check(const Settings& s) {
  check_port(s.port);
  check_inputs(s.inputs);
  // Written as !(x >= 0) so that NaN fails too. A rate of 0 passes here and is left to the
  // slowest-rate test, which lets it by only as kBusPace.
  if (!(s.rate >= 0.0) || !std::isfinite(s.rate)) invalid("a rate is a positive number of samples a second");
  if (s.rate > 1e6) invalid("at most 1000000 samples a second on a grid; the bus's pace is the fastest");
  // The grid's points are whole nanoseconds from the start in 64 bits: a slower
  // rate's step would not fit many times, or at all.
  if (s.rate != kBusPace && s.rate < kSlowestRate) {
    // At 0.000001 a step is 10^15 ns, so a signed 64-bit time holds about 9,200 steps.
    invalid("at least 0.000001 samples a second (one every 11.6 days) on a grid");
  }
  if (s.rate == kBusPace) {
    // A held read addresses a single chip, so inputs of two could not share it. inputs[0] exists:
    // check_inputs() has refused an empty list.
    for (int input : s.inputs) {
      if (chip_of(input) != chip_of(s.inputs[0])) {
        invalid("at the bus's pace the inputs must be of one chip (temp light r v, or ext1 to ext4)");
      }
    }
  }
  if (s.count && *s.count == 0) invalid("a count is 1 or more samples");
  // Without a trigger, a duration of 0 keeps no samples: the first lies at time 0, where the
  // capture already ends.
  if (s.duration_s && (!(*s.duration_s >= 0.0) || !std::isfinite(*s.duration_s))) {
    invalid("a duration is 0 or more seconds");
  }
  if (s.trigger) {
    const Trigger& tr = *s.trigger;
    // run_capture() finds the trigger's column by the same search; an absent input would give a
    // column past the end of each sample.
    if (std::find(s.inputs.begin(), s.inputs.end(), tr.input) == s.inputs.end()) {
      invalid("the trigger's input " + std::string(input_name(tr.input)) + " is not one of the inputs captured");
    }
    if (!(tr.level >= 0.0 && tr.level <= 255.0)) invalid("a trigger level is a count from 0 to 255");
    // A time-out of 0 waits for the trigger without limit.
    if (!(tr.timeout_s >= 0.0) || !std::isfinite(tr.timeout_s)) invalid("a trigger's time-out is 0 or more seconds");
    // The ring and the outgoing block are both allocated for `pre` samples before the first read,
    // so this bounds their memory.
    if (tr.pre > 1'000'000) invalid("at most 1000000 samples before the trigger");
    // Leaves room for the trigger sample itself: a count of 100 allows at most 99 before it.
    if (s.count && tr.pre >= *s.count) invalid("the samples before the trigger must be fewer than the count");
  }
  for (const OutputStep& step : s.steps) check_output(step.output);
  if (s.block > kMaxReadBytes) invalid("at most 8191 samples a block");
  // The first byte of a held read is a conversion from before it, hence the one taken off: 8191
  // bytes give 8190 samples of one input, or 2047 of several.
  if (s.rate == kBusPace) {
    // One byte a sample for one input, four for more.
    const std::size_t most = (kMaxReadBytes - 1) / (s.inputs.size() == 1 ? 1 : 4);
    if (s.block > most) invalid("at most " + std::to_string(most) + " samples a block at the bus's pace");
  }
}

void check(const SweepSettings& s) {
  check_port(s.port);
  check_inputs(s.inputs);
  check_output(s.output);
  // NaN fails the first test and infinity the second.
  if (!(s.settle_s >= 0.0) || s.settle_s > 3600.0) invalid("a settle time is 0 to 3600 seconds");
}

void check(const ScanSettings& s) {
  check_port(s.port);
  check_inputs(s.inputs);
}

void check(const WriteSettings& s) {
  check_port(s.port);
  for (const OutputStep& step : s.outputs) check_output(step.output);
}

}  // namespace detail

// The trigger check passes a number not yet range-checked, so one out of range must give "?" and
// not index the table.
std::string_view input_name(int input) {
  return input >= 0 && input < kInputCount ? kInputNames[static_cast<std::size_t>(input)] : std::string_view("?");
}

std::optional<int> input_from_name(std::string_view name) {
  for (int i = 0; i < kInputCount; ++i) {
    if (kInputNames[static_cast<std::size_t>(i)] == name) return i;
  }
  return std::nullopt;
}

std::string_view output_name(int output) {
  return output >= 0 && output < korva::board::kOutputCount ? korva::board::kOutputNames[static_cast<std::size_t>(output)]
                                                            : std::string_view("?");
}

std::optional<int> output_from_name(std::string_view name) {
  for (int output = 0; output < 2; ++output) {
    if (output_name(output) == name) return output;
  }
  return std::nullopt;
}

bool port_accepted(std::uint16_t port) { return korva::board::port_accepted(port); }

// Checks the member, since the parameter has been moved from.
Capture::Capture(Settings settings) : settings_(std::move(settings)) { detail::check(settings_); }

Summary Capture::run(const std::function<void(const Block&)>& on_block) {
  struct Forward : Listener {
    explicit Forward(const std::function<void(const Block&)>& f) : f(f) {}
    void block(const Block& b) override { f(b); }
    const std::function<void(const Block&)>& f;
  } forward(on_block);
  // Declared after `forward`, so destroyed first: its destructor joins the thread while the
  // listener still exists. An exception from on_block ends the session and is thrown again by
  // run_to_end().
  Session session(settings_);
  session.add(forward);
  // Nothing here clears stop_, so one set before run() ends the capture before its first sample.
  run_to_end(session, [this] {
    return stop_.load(std::memory_order_relaxed) || (also_stop_ && also_stop_->load(std::memory_order_relaxed));
  });
  return session.summary();
}

SweepResult sweep(const SweepSettings& s, const std::atomic<bool>* stop) {
  struct Collect : Listener {
    void block(const Block& b) override {
      // Each sweep block carries one output value and one row of counts, so values[i] belongs to
      // the row at i * inputs.size(). A stopped sweep leaves both shorter than asked, still in
      // step.
      result.values.insert(result.values.end(), b.set.begin(), b.set.end());
      result.counts.insert(result.counts.end(), b.counts.begin(), b.counts.end());
    }
    SweepResult result;
  } collect;
  Session session(s);
  collect.result.values.reserve(s.values.size());
  collect.result.counts.reserve(s.values.size() * s.inputs.size());
  session.add(collect);
  run_to_end(session, [stop] { return stop && stop->load(std::memory_order_relaxed); });
  collect.result.no_answer = session.summary().no_answer;
  collect.result.stopped = session.summary().stopped;
  // A member of a local is not moved implicitly; without std::move both vectors would be copied.
  return std::move(collect.result);
}

Captured capture_all(const Settings& settings, const std::atomic<bool>* stop) {
  Capture capture(settings);
  capture.stop_when(stop);
  Captured all;
  if (settings.count) {
    // A count is a bound that a duration or a stop may end first (10^12 with
    // a duration of a second): room for at most a million samples is made
    // ahead, the rest as they come.
    const std::size_t ahead = std::min<std::uint64_t>(*settings.count, 1u << 20);
    all.t.reserve(ahead);
    all.counts.reserve(ahead * settings.inputs.size());
  }
  // If the session fails, run() throws and the samples gathered in `all` are lost with it.
  all.summary = capture.run([&](const Block& b) {
    all.t.insert(all.t.end(), b.t.begin(), b.t.end());
    all.counts.insert(all.counts.end(), b.counts.begin(), b.counts.end());
  });
  return all;
}

}  // namespace korva::capture
