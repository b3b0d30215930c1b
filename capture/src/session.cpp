#include "korva/capture/session.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "checks.h"
#include "driver_bus.h"
#include "korva/automation/runtime_error.h"
#include "korva/capture/trigger.h"
#include "sampler.h"

namespace korva::capture {

namespace ka = korva::automation;
using detail::DriverBus;
using detail::invalid;
using detail::Sampler;

namespace {

// The longest sleep between two looks at a stop request: a session ends within
// this (and the bus operation in progress) of stop().
constexpr std::int64_t kStopLatencyNs = 2'000'000;
// A paced sample whose conversion lies more than this (or half a step) after
// its grid point is late.
constexpr double kLateNs = 1e6;
// The most time a paced block gathers before it is handed on.
constexpr double kPacedBlockSeconds = 0.1;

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

// Sleeps until `due_ns`, looking at `stop` every few milliseconds: false when
// a stop came first.
bool sleep_unless_stopped(std::int64_t due_ns, const std::atomic<bool>& stop) {
  for (;;) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const std::int64_t now = now_ns();
    if (now >= due_ns) return true;
    sleep_until(std::min(due_ns, now + kStopLatencyNs));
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

using Emit = std::vector<Listener*>;

void emit(const Emit& listeners, const Block& b) {
  for (Listener* l : listeners) l->block(b);
}

// ---- A capture ------------------------------------------------------------

void run_capture(const Settings& s, const std::atomic<bool>& stop, const Emit& listeners, Summary& summary) {
  DriverBus bus(s.port);
  const double rate = s.rate;
  const bool held = rate == kBusPace;
  std::size_t per_block = s.block;
  if (per_block == 0 && !held) {
    per_block = static_cast<std::size_t>(std::clamp(std::floor(rate * kPacedBlockSeconds), 1.0, 1024.0));
  }
  Sampler sampler(s.inputs, held, per_block, bus);
  per_block = sampler.samples_per_block();
  const std::size_t width = s.inputs.size();
  const std::size_t pre = s.trigger ? s.trigger->pre : 0;
  std::optional<SoftTrigger> trigger;
  if (s.trigger) {
    const auto column =
        static_cast<std::size_t>(std::find(s.inputs.begin(), s.inputs.end(), s.trigger->input) - s.inputs.begin());
    trigger.emplace(*s.trigger, width, column);
  }

  // Every buffer, before the first sample: what a read gives, and the block
  // handed on (room for the samples kept from before a trigger too).
  std::vector<std::int64_t> read_t(per_block);
  std::vector<std::uint64_t> read_points(per_block);
  std::vector<std::uint8_t> read_counts(per_block * width);
  const std::size_t capacity = per_block + pre;
  std::vector<double> out_t(capacity);
  std::vector<std::uint8_t> out_counts(capacity * width);

  summary.rate = rate;
  bool have_origin = false;
  std::int64_t origin = 0;  // the first sample's time, or the trigger sample's
  std::uint64_t origin_point = 0;
  double first_t = 0.0, last_t = 0.0;
  std::uint64_t missed_pending = 0, late_pending = 0;
  bool no_answer_pending = false, gap_pending = false;
  bool done = false;

  for (const OutputStep& step : s.steps) bus.write_output(step.output, step.value);

  const TightTimers tight(!held);
  const std::int64_t start = now_ns();
  const double period_ns = rate > 0.0 ? 1e9 / rate : 0.0;
  const double late_ns = std::min(kLateNs, period_ns / 2);
  std::uint64_t k = 0;  // grid point of the next sample
  const auto stopped = [&] { return stop.load(std::memory_order_relaxed); };

  // Hands on the `filled` samples of out_*.
  std::size_t filled = 0;
  const auto deliver = [&] {
    if (filled == 0) return;
    Block b;
    b.samples = filled;
    b.inputs = width;
    b.t = std::span<const double>(out_t.data(), filled);
    b.counts = std::span<const std::uint8_t>(out_counts.data(), filled * width);
    b.first = summary.samples - filled;
    b.missed = missed_pending;
    b.no_answer = no_answer_pending;
    b.late = late_pending;
    b.gap = gap_pending;
    summary.no_answer = summary.no_answer || no_answer_pending;
    summary.gaps += gap_pending ? 1 : 0;
    missed_pending = 0;
    late_pending = 0;
    no_answer_pending = false;
    gap_pending = false;
    filled = 0;
    emit(listeners, b);
  };

  // Puts the sample (t, counts) into the block being made; false when the
  // capture has ended before it. A paced capture's duration is counted on its
  // grid (`point`, the sample's grid point), the bus's pace by the clock.
  const auto keep = [&](std::int64_t t_ns, std::uint64_t point, const std::uint8_t* counts) {
    if (s.count && summary.samples >= *s.count) return false;
    if (!have_origin) {
      origin = t_ns;
      origin_point = point;
      have_origin = true;
    }
    const double t = micro_seconds(t_ns - origin);
    if (s.duration_s) {
      const double since = held ? t : static_cast<double>(static_cast<std::int64_t>(point - origin_point)) / rate;
      if (since >= *s.duration_s) return false;
    }
    if (!held && static_cast<double>(t_ns - start) - static_cast<double>(point) * period_ns > late_ns) {
      ++late_pending;
      ++summary.late;
    }
    if (summary.samples == 0) first_t = t;
    out_t[filled] = t;
    std::copy(counts, counts + width, out_counts.begin() + static_cast<std::ptrdiff_t>(filled * width));
    ++filled;
    ++summary.samples;
    last_t = t;
    if (filled == capacity) deliver();
    return true;
  };

  // A read that fails ends the capture with its error, after the samples taken
  // before it are handed on.
  try {
    while (!done && !stopped()) {
      // Gather one read's worth of samples.
      std::size_t n = 0;
      bool answered = true;
      if (held) {
        n = per_block;
        if (s.count && (!trigger || trigger->triggered())) {
          n = static_cast<std::size_t>(std::min<std::uint64_t>(n, *s.count - summary.samples));
        }
        bool gap = false;
        answered = sampler.read_held(n, read_t.data(), read_counts.data(), gap);
        gap_pending = gap_pending || gap;
        for (std::size_t i = 0; i < n; ++i) read_points[i] = i;
      } else {
        // The next grid point, waited for in slices so that a stop is seen.
        const auto due = start + static_cast<std::int64_t>(static_cast<double>(k) * period_ns);
        if (!sleep_unless_stopped(due, stop)) break;
        // A grid point whose time slot is over when its sample could be taken is
        // missed, and so is every one after it that has passed too.
        const auto late = static_cast<double>(now_ns() - start) - static_cast<double>(k) * period_ns;
        if (late >= period_ns) {
          const auto skip = static_cast<std::uint64_t>(late / period_ns);
          k += skip;
          summary.missed += skip;
          missed_pending += skip;
        }
        answered = sampler.read_one(read_t.data(), read_counts.data());
        read_points[0] = k;
        ++k;
        n = 1;
      }
      if (!answered) no_answer_pending = true;

      std::size_t from = 0;
      if (trigger && !trigger->triggered()) {
        const auto at = trigger->check(read_counts.data(), read_t.data(), read_points.data(), n);
        if (!at) {
          const double waited = static_cast<double>(read_t[n - 1] - start) * 1e-9;
          if (s.trigger->timeout_s > 0.0 && waited >= s.trigger->timeout_s) {
            summary.timed_out = true;
            done = true;
          }
          continue;
        }
        // The trigger sample is time 0; the ring's samples come before it.
        summary.triggered = true;
        from = *at;
        origin = read_t[from];
        origin_point = read_points[from];
        have_origin = true;
        trigger->flush(
            [&](std::int64_t t, std::uint64_t point, const std::uint8_t* counts) { keep(t, point, counts); });
      }
      for (std::size_t i = from; i < n && !done; ++i) {
        if (!keep(read_t[i], read_points[i], read_counts.data() + i * width) ||
            (s.count && summary.samples >= *s.count)) {
          done = true;
        }
      }
      if (filled >= per_block) deliver();
    }
  } catch (...) {
    deliver();
    throw;
  }
  deliver();
  summary.stopped = stopped() && !done;
  summary.seconds = last_t - first_t;
  if (have_origin) summary.origin_ns = origin;
  if (!held) summary.grid_ns = start;
  if (held && summary.samples > 1 && summary.seconds > 0.0) {
    summary.rate = static_cast<double>(summary.samples - 1) / summary.seconds;
  }
}

// ---- A sweep, a scan, a write ---------------------------------------------

// One sample of the inputs as a block of its own at `t` seconds.
void emit_one(const Emit& listeners, double t, std::uint64_t number, const std::vector<std::uint8_t>& counts,
              bool no_answer, const std::uint8_t* set) {
  Block b;
  b.samples = 1;
  b.inputs = counts.size();
  b.t = std::span<const double>(&t, 1);
  b.counts = std::span<const std::uint8_t>(counts.data(), counts.size());
  b.first = number;
  b.no_answer = no_answer;
  if (set) b.set = std::span<const std::uint8_t>(set, 1);
  emit(listeners, b);
}

void run_sweep(const SweepSettings& s, const std::atomic<bool>& stop, const Emit& listeners, Summary& summary) {
  DriverBus bus(s.port);
  Sampler sampler(s.inputs, false, 1, bus);
  std::vector<std::uint8_t> counts(s.inputs.size());
  const std::int64_t start = now_ns();
  summary.rate = s.settle_s > 0.0 ? 1.0 / s.settle_s : 0.0;
  for (std::uint8_t value : s.values) {
    if (stop.load(std::memory_order_relaxed)) break;
    bus.write_output(s.output, value);
    if (!sleep_unless_stopped(now_ns() + static_cast<std::int64_t>(s.settle_s * 1e9), stop)) break;
    std::int64_t t = 0;
    const bool answered = sampler.read_one(&t, counts.data());
    summary.no_answer = summary.no_answer || !answered;
    const double at = micro_seconds(t - start);
    if (summary.samples == 0) summary.seconds = 0.0;
    emit_one(listeners, at, summary.samples, counts, !answered, &value);
    ++summary.samples;
    summary.seconds = at;
  }
  summary.stopped = stop.load(std::memory_order_relaxed) && summary.samples < s.values.size();
}

void run_scan(const ScanSettings& s, const std::atomic<bool>& stop, const Emit& listeners, Summary& summary) {
  if (stop.load(std::memory_order_relaxed)) {
    summary.stopped = true;
    return;
  }
  DriverBus bus(s.port);
  Sampler sampler(s.inputs, false, 1, bus);
  std::vector<std::uint8_t> counts(s.inputs.size());
  std::int64_t t = 0;
  const bool answered = sampler.read_one(&t, counts.data());
  summary.no_answer = !answered;
  summary.samples = 1;
  emit_one(listeners, 0.0, 0, counts, !answered, nullptr);
}

void run_write(const WriteSettings& s, const std::atomic<bool>& stop, const Emit&, Summary& summary) {
  DriverBus bus(s.port);
  for (const OutputStep& step : s.outputs) {
    if (stop.load(std::memory_order_relaxed)) {
      summary.stopped = true;
      return;
    }
    bus.write_output(step.output, step.value);
  }
}

}  // namespace

// ---- The session ------------------------------------------------------------

Session::Session(Settings settings) : settings_(std::move(settings)) { detail::check(std::get<Settings>(settings_)); }
Session::Session(SweepSettings settings) : settings_(std::move(settings)) {
  detail::check(std::get<SweepSettings>(settings_));
}
Session::Session(ScanSettings settings) : settings_(std::move(settings)) {
  detail::check(std::get<ScanSettings>(settings_));
}
Session::Session(WriteSettings settings) : settings_(std::move(settings)) {
  detail::check(std::get<WriteSettings>(settings_));
}

Session::~Session() {
  stop();
  if (thread_.joinable()) thread_.join();
}

void Session::add(Listener& listener) {
  if (started_) throw std::logic_error("korva::capture::Session::add after start()");
  listeners_.push_back(&listener);
}

void Session::start() {
  {
    const std::lock_guard lock(mutex_);
    if (started_) throw std::logic_error("korva::capture::Session::start a second time");
    started_ = true;
  }
  thread_ = std::thread([this] { run(); });
}

void Session::stop() noexcept { stop_.store(true, std::memory_order_relaxed); }

bool Session::wait(double timeout_s) const {
  std::unique_lock lock(mutex_);
  if (!started_) return false;
  if (timeout_s < 0.0) {
    ended_cv_.wait(lock, [this] { return ended_; });
    return true;
  }
  return ended_cv_.wait_for(lock, std::chrono::duration<double>(timeout_s), [this] { return ended_; });
}

Session::Kind Session::kind() const { return static_cast<Kind>(settings_.index()); }

const std::vector<int>& Session::inputs() const {
  static const std::vector<int> none;
  switch (kind()) {
    case Kind::Capture:
      return std::get<Settings>(settings_).inputs;
    case Kind::Sweep:
      return std::get<SweepSettings>(settings_).inputs;
    case Kind::Scan:
      return std::get<ScanSettings>(settings_).inputs;
    case Kind::Write:
      break;
  }
  return none;
}

void Session::run() noexcept {
  pthread_setname_np(pthread_self(), "korva-session");
  Summary summary;
  std::exception_ptr error;
  try {
    for (Listener* l : listeners_) l->started(*this);
    std::visit(
        [&](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, Settings>) {
            run_capture(s, stop_, listeners_, summary);
          } else if constexpr (std::is_same_v<S, SweepSettings>) {
            run_sweep(s, stop_, listeners_, summary);
          } else if constexpr (std::is_same_v<S, ScanSettings>) {
            run_scan(s, stop_, listeners_, summary);
          } else {
            run_write(s, stop_, listeners_, summary);
          }
        },
        settings_);
  } catch (...) {
    error = std::current_exception();
  }
  for (Listener* l : listeners_) {
    try {
      l->ended(summary, error);
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  const std::lock_guard lock(mutex_);
  summary_ = summary;
  error_ = error;
  ended_ = true;
  ended_cv_.notify_all();
}

}  // namespace korva::capture
