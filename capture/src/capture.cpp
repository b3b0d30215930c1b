#include "korva/capture/capture.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "driver_bus.h"
#include "korva/automation/runtime_error.h"

namespace korva::capture {

namespace ka = korva::automation;
using detail::DriverBus;

namespace {

constexpr std::array<std::string_view, kInputCount> kInputNames = {"temp", "light", "r",    "v",
                                                                   "ext1", "ext2",  "ext3", "ext4"};
constexpr const char* kSource = "Korvalab capture";

// Held reads per block at the bus's pace, and the most time a paced block
// gathers before it is handed on.
constexpr std::size_t kHeldBlockBytes = 256;
constexpr double kPacedBlockSeconds = 0.1;
// The longest sleep between two looks at a stop request.
constexpr std::int64_t kStopLatencyNs = 50'000'000;

[[noreturn]] void invalid(const std::string& what) {
  throw ka::RuntimeError(ka::err::InvalidProcedureCall,
                         std::string(ka::standard_description(ka::err::InvalidProcedureCall)) + ": " + what, kSource);
}

std::int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleep_until(std::int64_t due_ns) {
  const timespec due{static_cast<time_t>(due_ns / 1'000'000'000), static_cast<long>(due_ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
  }
}

// For as long as it lives, this thread's sleeps end when they are due, not up
// to the kernel's default 50 us of slack later: a paced capture's grid is the
// point of it. The thread's own slack is put back at the end.
class TightTimers {
 public:
  explicit TightTimers(bool wanted) {
    if (!wanted) return;
    const int old = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (old > 0 && prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0) == 0) old_ = old;
  }
  ~TightTimers() {
    if (old_ > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(old_), 0, 0, 0);
  }
  TightTimers(const TightTimers&) = delete;
  TightTimers& operator=(const TightTimers&) = delete;

 private:
  int old_ = 0;
};

// Seconds, to the microsecond.
double micro_seconds(std::int64_t ns) { return std::round(static_cast<double>(ns) / 1000.0) * 1e-6; }

int chip_of(int input) { return input / 4; }
int pin_of(int input) { return input % 4; }

void check_port(std::uint16_t port) {
  if (!port_accepted(port)) {
    throw ka::RuntimeError(ka::err::InvalidPropertyValue,
                           std::string(ka::standard_description(ka::err::InvalidPropertyValue)) +
                               ": the board takes the port addresses 888, 956 and 632 (0x378, 0x3BC, 0x278), not " +
                               std::to_string(port),
                           kSource);
  }
}

void check_inputs(const std::vector<int>& inputs) {
  if (inputs.empty()) invalid("no input to capture");
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i] < 0 || inputs[i] >= kInputCount) invalid("no input " + std::to_string(inputs[i]));
    for (std::size_t j = 0; j < i; ++j) {
      if (inputs[j] == inputs[i]) invalid("input " + std::string(kInputNames[inputs[i]]) + " named twice");
    }
  }
}

// How one sample of every input is read: per chip, one held read with
// auto-increment from its lowest input to its highest.
struct ChipRead {
  int chip = 0;
  int low = 0;            // first pin read
  std::size_t bytes = 0;  // 1 + pins read
};

// The acquisition: the bus reads that make samples, and where each input's
// count lies in what they read.
class Sampler {
 public:
  Sampler(const Settings& s, DriverBus& bus) : bus_(bus), inputs_(s.inputs) {
    held_ = s.rate == kBusPace;
    if (held_ && inputs_.size() == 1) {
      // One input: no auto-increment, one byte a sample.
      stride_ = 1;
      samples_per_block_ = s.block ? s.block : kHeldBlockBytes;
      reads_.push_back({chip_of(inputs_[0]), pin_of(inputs_[0]), 0});
      where_.push_back(0);
    } else if (held_) {
      // Two to four inputs of one chip: the auto-increment runs through all
      // four inputs again and again, four bytes a sample.
      stride_ = 4;
      samples_per_block_ = s.block ? s.block : kHeldBlockBytes / 4;
      reads_.push_back({chip_of(inputs_[0]), 0, 0});
      for (int input : inputs_) where_.push_back(static_cast<std::size_t>(pin_of(input)));
    } else {
      for (int chip = 0; chip < 2; ++chip) {
        int low = 4, high = -1;
        for (int input : inputs_) {
          if (chip_of(input) != chip) continue;
          low = std::min(low, pin_of(input));
          high = std::max(high, pin_of(input));
        }
        if (high >= 0) reads_.push_back({chip, low, static_cast<std::size_t>(high - low + 2)});
      }
      for (int input : inputs_) {
        std::size_t at = 0;
        for (const ChipRead& r : reads_) {
          if (r.chip == chip_of(input)) {
            at += static_cast<std::size_t>(1 + pin_of(input) - r.low);
            break;
          }
          at += r.bytes;
        }
        where_.push_back(at);
      }
      const double per_block = std::floor(s.rate * kPacedBlockSeconds);
      samples_per_block_ = s.block ? s.block : static_cast<std::size_t>(std::clamp(per_block, 1.0, 1024.0));
    }
    if (held_) {
      const std::size_t most = (detail::kMaxReadBytes - 1) / stride_;
      if (samples_per_block_ > most) invalid("at most " + std::to_string(most) + " samples a block at the bus's pace");
      reads_[0].bytes = 1 + samples_per_block_ * stride_;
    }
    std::size_t bytes = 0;
    for (const ChipRead& r : reads_) bytes += r.bytes;
    raw_.resize(held_ ? reads_[0].bytes : bytes);
  }

  std::size_t samples_per_block() const { return samples_per_block_; }

  // At the bus's pace: one held read, `n` samples (at most a block) into `t_ns`
  // (absolute) and `counts`. Returns whether the converter answered.
  bool read_held(std::size_t n, std::int64_t* t_ns, std::uint8_t* counts) {
    const ChipRead& r = reads_[0];
    const std::size_t bytes = 1 + n * stride_;
    const std::uint8_t control =
        static_cast<std::uint8_t>(detail::kOutputOn | (stride_ > 1 ? detail::kAutoIncrement : 0) | r.low);
    const std::int64_t t0 = now_ns();
    const bool answered = bus_.read_block(r.chip, control, raw_.data(), bytes);
    const std::int64_t t1 = now_ns();
    // The bytes go out at an even pace between the two clock readings; the
    // conversion of byte j starts at the acknowledge of the byte before it.
    const double wire_bytes = static_cast<double>(bytes + DriverBus::kHeaderBytes);
    const double per_byte = static_cast<double>(t1 - t0) / wire_bytes;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint8_t* sample = raw_.data() + 1 + k * stride_;
      // The middle of the sample's bytes' conversions.
      const double at = static_cast<double>(DriverBus::kHeaderBytes + k * stride_) + 0.5 * static_cast<double>(stride_ + 1);
      t_ns[k] = t0 + static_cast<std::int64_t>(at * per_byte);
      for (std::size_t i = 0; i < where_.size(); ++i) counts[k * where_.size() + i] = sample[where_[i]];
    }
    return answered;
  }

  // One sample of every input: one held read per chip. Its time is the middle
  // of the first read.
  bool read_one(std::int64_t* t_ns, std::uint8_t* counts) {
    bool answered = true;
    std::uint8_t* at = raw_.data();
    for (std::size_t k = 0; k < reads_.size(); ++k) {
      const ChipRead& r = reads_[k];
      const std::uint8_t control = static_cast<std::uint8_t>(detail::kOutputOn | detail::kAutoIncrement | r.low);
      const std::int64_t t0 = now_ns();
      answered = bus_.read_block(r.chip, control, at, r.bytes) && answered;
      if (k == 0) *t_ns = t0 + (now_ns() - t0) / 2;
      at += r.bytes;
    }
    for (std::size_t i = 0; i < where_.size(); ++i) counts[i] = raw_[where_[i]];
    return answered;
  }

 private:
  DriverBus& bus_;
  std::vector<int> inputs_;
  bool held_ = false;
  std::size_t stride_ = 1;
  std::size_t samples_per_block_ = 1;
  std::vector<ChipRead> reads_;
  std::vector<std::size_t> where_;  // each input's byte in a sample's bytes
  std::vector<std::uint8_t> raw_;
};

// Where a trigger crossing lies in a run of samples of one input.
bool crosses(const Trigger& tr, double before, double now) {
  return tr.edge == Edge::Rising ? before < tr.level && now >= tr.level : before > tr.level && now <= tr.level;
}

}  // namespace

std::string_view input_name(int input) {
  return input >= 0 && input < kInputCount ? kInputNames[static_cast<std::size_t>(input)] : std::string_view("?");
}

std::optional<int> input_from_name(std::string_view name) {
  for (int i = 0; i < kInputCount; ++i) {
    if (kInputNames[static_cast<std::size_t>(i)] == name) return i;
  }
  return std::nullopt;
}

std::string_view output_name(int output) { return output == 0 ? "out1" : output == 1 ? "out2" : "?"; }

std::optional<int> output_from_name(std::string_view name) {
  for (int output = 0; output < 2; ++output) {
    if (output_name(output) == name) return output;
  }
  return std::nullopt;
}

bool port_accepted(std::uint16_t port) { return port == 888 || port == 956 || port == 632; }

Capture::Capture(Settings settings) : settings_(std::move(settings)) {
  const Settings& s = settings_;
  check_port(s.port);
  check_inputs(s.inputs);
  if (!(s.rate >= 0.0) || !std::isfinite(s.rate)) invalid("a rate is a positive number of samples a second");
  if (s.rate > 1e6) invalid("at most 1000000 samples a second on a grid; the bus's pace is the fastest");
  if (s.rate == kBusPace) {
    for (int input : s.inputs) {
      if (chip_of(input) != chip_of(s.inputs[0])) {
        invalid("at the bus's pace the inputs must be of one chip (temp light r v, or ext1 to ext4)");
      }
    }
  }
  if (s.count && *s.count == 0) invalid("a count is 1 or more samples");
  if (s.duration_s && (!(*s.duration_s >= 0.0) || !std::isfinite(*s.duration_s))) {
    invalid("a duration is 0 or more seconds");
  }
  if (s.trigger) {
    const Trigger& tr = *s.trigger;
    if (std::find(s.inputs.begin(), s.inputs.end(), tr.input) == s.inputs.end()) {
      invalid("the trigger's input " + std::string(input_name(tr.input)) + " is not one of the inputs captured");
    }
    if (!(tr.level >= 0.0 && tr.level <= 255.0)) invalid("a trigger level is a count from 0 to 255");
    if (!(tr.timeout_s >= 0.0) || !std::isfinite(tr.timeout_s)) invalid("a trigger's time-out is 0 or more seconds");
    if (tr.pre > 1'000'000) invalid("at most 1000000 samples before the trigger");
    if (s.count && tr.pre >= *s.count) invalid("the samples before the trigger must be fewer than the count");
  }
  for (const OutputStep& step : s.steps) {
    if (step.output != 0 && step.output != 1) invalid("the outputs are out1 and out2");
  }
  if (s.block > detail::kMaxReadBytes) invalid("at most 8191 samples a block");
}

Summary Capture::run(const std::function<void(const Block&)>& on_block) {
  const Settings& s = settings_;
  DriverBus bus(s.port);
  Sampler sampler(s, bus);
  const std::size_t width = s.inputs.size();
  const std::size_t per_block = sampler.samples_per_block();
  const std::size_t pre = s.trigger ? s.trigger->pre : 0;
  std::size_t trigger_column = 0;
  if (s.trigger) {
    trigger_column =
        static_cast<std::size_t>(std::find(s.inputs.begin(), s.inputs.end(), s.trigger->input) - s.inputs.begin());
  }

  // Every buffer, before the first sample: what a read gives, the block handed
  // on (room for the samples kept from before a trigger too), and the ring of
  // the latest samples while a trigger is awaited.
  std::vector<std::int64_t> read_t(per_block);
  std::vector<std::uint8_t> read_counts(per_block * width);
  std::vector<double> out_t(per_block + pre);
  std::vector<std::uint8_t> out_counts((per_block + pre) * width);
  std::vector<std::int64_t> ring_t(pre);
  std::vector<std::uint64_t> ring_point(pre);
  std::vector<std::uint8_t> ring_counts(pre * width);
  std::size_t ring_size = 0, ring_next = 0;

  Summary summary;
  summary.rate = s.rate;
  bool armed = !s.trigger;  // samples are kept (the trigger came, or there is none)
  bool have_origin = false;
  std::int64_t origin = 0;  // the first sample's time, or the trigger sample's
  double first_t = 0.0, last_t = 0.0;
  double previous = 0.0;  // the trigger input's sample before
  bool have_previous = false;
  std::uint64_t missed_pending = 0;
  bool no_answer_pending = false;
  bool done = false;

  for (const OutputStep& step : s.steps) bus.write_output(step.output, step.value);

  const TightTimers tight(s.rate != kBusPace);
  const std::int64_t start = now_ns();
  const double period_ns = s.rate > 0.0 ? 1e9 / s.rate : 0.0;
  std::uint64_t k = 0;  // grid point of the next sample
  const auto stop_requested = [&] {
    return stop_.load(std::memory_order_relaxed) || (also_stop_ && also_stop_->load(std::memory_order_relaxed));
  };

  // Hands on a block of `n` samples from `out_*`.
  const auto deliver = [&](std::size_t n, std::uint64_t first) {
    if (n == 0) return;
    Block b;
    b.samples = n;
    b.inputs = width;
    b.t = std::span<const double>(out_t.data(), n);
    b.counts = std::span<const std::uint8_t>(out_counts.data(), n * width);
    b.first = first;
    b.missed = missed_pending;
    b.no_answer = no_answer_pending;
    summary.no_answer = summary.no_answer || no_answer_pending;
    missed_pending = 0;
    no_answer_pending = false;
    on_block(b);
  };

  // Puts the kept sample (t, counts) into the block being made; false when the
  // capture has ended before it. A paced capture's duration is counted on its
  // grid (`point`, the sample's grid point), the bus's pace by the clock.
  std::size_t filled = 0;
  std::uint64_t origin_point = 0;
  const auto keep = [&](std::int64_t t_ns, std::uint64_t point, const std::uint8_t* counts) {
    if (s.count && summary.samples >= *s.count) return false;
    if (!have_origin) {
      origin = t_ns;
      origin_point = point;
      have_origin = true;
    }
    const double t = micro_seconds(t_ns - origin);
    if (s.duration_s) {
      const double since = s.rate == kBusPace ? t : static_cast<double>(static_cast<std::int64_t>(point - origin_point)) / s.rate;
      if (since >= *s.duration_s) return false;
    }
    if (summary.samples == 0) first_t = t;
    out_t[filled] = t;
    std::copy(counts, counts + width, out_counts.begin() + static_cast<std::ptrdiff_t>(filled * width));
    ++filled;
    ++summary.samples;
    last_t = t;
    return true;
  };

  while (!done && !stop_requested()) {
    // Gather one read's worth of samples.
    std::size_t n = 0;
    bool answered = true;
    if (s.rate == kBusPace) {
      n = per_block;
      if (s.count && armed) n = static_cast<std::size_t>(std::min<std::uint64_t>(n, *s.count - summary.samples));
      answered = sampler.read_held(n, read_t.data(), read_counts.data());
    } else {
      // The next grid point, waited for in slices so that a stop is seen.
      for (;;) {
        const auto due = start + static_cast<std::int64_t>(static_cast<double>(k) * period_ns);
        const std::int64_t now = now_ns();
        if (now >= due) break;
        sleep_until(std::min(due, now + kStopLatencyNs));
        if (stop_requested()) break;
      }
      if (stop_requested()) break;
      // A grid point whose time slot is over when its sample could be taken is
      // missed, and so is every one after it that has passed too.
      const std::int64_t now = now_ns();
      const auto late = static_cast<double>(now - start) - static_cast<double>(k) * period_ns;
      if (late >= period_ns) {
        const auto skip = static_cast<std::uint64_t>(late / period_ns);
        k += skip;
        summary.missed += skip;
        missed_pending += skip;
      }
      answered = sampler.read_one(read_t.data(), read_counts.data());
      ++k;
      n = 1;
    }
    if (!answered) no_answer_pending = true;
    // The grid point of the read's sample i (a paced read has one sample).
    const std::uint64_t read_point = k - 1;
    const auto point_of = [&](std::size_t i) { return s.rate == kBusPace ? i : read_point; };

    for (std::size_t i = 0; i < n && !done; ++i) {
      const std::uint8_t* counts = read_counts.data() + i * width;
      if (!armed) {
        const double value = counts[trigger_column];
        // The trigger is armed once the samples to keep before it are there: a
        // crossing among the first of them is not the trigger.
        if (have_previous && ring_size == pre && crosses(*s.trigger, previous, value)) {
          armed = true;
          summary.triggered = true;
          // The trigger sample is time 0; the ring's samples come before it.
          origin = read_t[i];
          origin_point = point_of(i);
          have_origin = true;
          for (std::size_t r = 0; r < ring_size; ++r) {
            const std::size_t at = (ring_next + pre - ring_size + r) % pre;
            keep(ring_t[at], ring_point[at], ring_counts.data() + at * width);
          }
        } else {
          previous = value;
          have_previous = true;
          if (pre > 0) {
            ring_t[ring_next] = read_t[i];
            ring_point[ring_next] = point_of(i);
            std::copy(counts, counts + width, ring_counts.begin() + static_cast<std::ptrdiff_t>(ring_next * width));
            ring_next = (ring_next + 1) % pre;
            ring_size = std::min(ring_size + 1, pre);
          }
          const double waited = static_cast<double>(read_t[i] - start) * 1e-9;
          if (s.trigger->timeout_s > 0.0 && waited >= s.trigger->timeout_s) {
            summary.timed_out = true;
            done = true;
          }
          continue;
        }
      }
      if (!keep(read_t[i], point_of(i), counts) || (s.count && summary.samples >= *s.count)) done = true;
      if (filled == per_block + pre || (filled >= per_block && i + 1 == n)) {
        deliver(filled, summary.samples - filled);
        filled = 0;
      }
    }
    if (armed && s.rate != kBusPace && filled >= per_block) {
      deliver(filled, summary.samples - filled);
      filled = 0;
    }
  }
  deliver(filled, summary.samples - filled);
  summary.stopped = stop_requested() && !done;
  summary.seconds = last_t - first_t;
  if (s.rate == kBusPace && summary.samples > 1 && summary.seconds > 0.0) {
    summary.rate = static_cast<double>(summary.samples - 1) / summary.seconds;
  }
  return summary;
}

SweepResult sweep(const SweepSettings& s, const std::atomic<bool>* stop) {
  check_port(s.port);
  check_inputs(s.inputs);
  if (s.output != 0 && s.output != 1) invalid("the outputs are out1 and out2");
  if (!(s.settle_s >= 0.0) || s.settle_s > 3600.0) invalid("a settle time is 0 to 3600 seconds");
  DriverBus bus(s.port);
  Settings paced;
  paced.port = s.port;
  paced.inputs = s.inputs;
  paced.rate = 1.0;
  Sampler sampler(paced, bus);
  SweepResult result;
  result.values.reserve(s.values.size());
  result.counts.reserve(s.values.size() * s.inputs.size());
  std::vector<std::uint8_t> counts(s.inputs.size());
  for (std::uint8_t value : s.values) {
    if (stop && stop->load(std::memory_order_relaxed)) {
      result.stopped = true;
      break;
    }
    bus.write_output(s.output, value);
    sleep_until(now_ns() + static_cast<std::int64_t>(s.settle_s * 1e9));
    std::int64_t t = 0;
    if (!sampler.read_one(&t, counts.data())) result.no_answer = true;
    result.values.push_back(value);
    result.counts.insert(result.counts.end(), counts.begin(), counts.end());
  }
  return result;
}

Captured capture_all(const Settings& settings, const std::atomic<bool>* stop) {
  Capture capture(settings);
  capture.stop_when(stop);
  Captured all;
  if (settings.count) {
    all.t.reserve(*settings.count);
    all.counts.reserve(*settings.count * settings.inputs.size());
  }
  all.summary = capture.run([&](const Block& b) {
    all.t.insert(all.t.end(), b.t.begin(), b.t.end());
    all.counts.insert(all.counts.end(), b.counts.begin(), b.counts.end());
  });
  return all;
}

}  // namespace korva::capture
