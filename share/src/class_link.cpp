/*
 * Shares a PC's runs and live readings with its class from a background thread. Callers hand over
 * runs with add_run() and end the work with finish(); the thread works out the connection, puts
 * the runs in the outbox on disk, and lets a Sharer deliver them while a LiveFeed follows the
 * board. The queue of runs, the finishing flag and the problem texts are guarded by mutex_, and
 * progress is published in atomics. The lock is let go around slow work such as making a run or
 * talking to the broker.
 */
#include "class_link.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

#include "class_rules.h"
#include "korva/capture/session.h"
#include "live_feed.h"
#include "trusted_file.h"

namespace korva::share {

namespace {

// How often the link looks at the board's capture and the outbox.
constexpr auto kTick = std::chrono::milliseconds(200);
// A capture the board ended (unplugged, its port gone) starts again after this.
constexpr auto kCaptureRetry = std::chrono::seconds(2);

// The pointer must not be null, as rethrowing needs an exception; the caller tests it first.
std::string error_text(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

// Gives the part before the first dot, so lab3.example.org becomes lab3, and an empty name when
// the system gives none. The buffer is zeroed and one byte is held back, so the text stays
// terminated even when cut short.
std::string host_name() {
  char buffer[256] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
  std::string name = buffer;
  if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

// Settles each setting on its own: the first source wins, the second fills the gaps. A broker from
// one and a name from the other may thus be combined.
Connection connection_of(const ClassSetting& first, const ClassSetting& second) {
  auto either = [](const auto& a, const auto& b) { return a ? a : b; };
  Connection c;
  const auto broker = either(first.broker, second.broker);
  if (!broker) throw BadClassSetting("no broker is given for the class");
  c.broker = *broker;
  c.cafile = either(first.cafile, second.cafile);
  // A CA file means TLS, whose usual MQTT port is 8883. A port that was given explicitly is kept.
  if (c.cafile && !c.broker.port_given) c.broker.port = 8883;
  // Fallbacks are checked like given names, so a host name that does not fit the rules is reported
  // here as a bad setting.
  auto named = [](const std::optional<std::string>& given, std::string fallback, const char* what) {
    std::string name = given ? *given : std::move(fallback);
    if (const std::string problem = name_problem(name); !problem.empty())
      throw BadClassSetting(std::string(what) + " '" + name + "': " + problem);
    return name;
  };
  c.class_name = named(either(first.class_name, second.class_name), "lab", "the class");
  c.name = named(either(first.name, second.name), host_name(), "the PC's name");
  if (const auto file = either(first.password_file, second.password_file)) c.password = password_from(*file);
  return c;
}

ClassLink::ClassLink(std::function<Connection()> resolve, std::filesystem::path outbox)
    : resolve_(std::move(resolve)), folder_(std::move(outbox)) {}

// After an earlier finish() the call here changes nothing, and the timeout given then still holds.
// The join waits for the thread, which uses the members until it ends.
ClassLink::~ClassLink() {
  finish(timeout_s_);
  if (thread_.joinable()) thread_.join();
}

void ClassLink::start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { run(); });
}

void ClassLink::add_run(std::function<std::string()> make) {
  {
    const std::lock_guard lock(mutex_);
    runs_.push_back(std::move(make));
  }
  wake_.notify_all();
}

// Only the first call counts. The thread still takes the runs already queued before it stops.
void ClassLink::finish(double timeout_s) {
  {
    const std::lock_guard lock(mutex_);
    if (finishing_) return;
    finishing_ = true;
    timeout_s_ = timeout_s;
  }
  wake_.notify_all();
}

// A failure that ended the link hides the rest. When one of the other two texts is empty, joining
// them simply gives the one that is not.
std::string ClassLink::problem() const {
  const std::lock_guard lock(mutex_);
  if (!failure_.empty()) return failure_;
  if (run_problem_.empty() || board_problem_.empty()) return run_problem_ + board_problem_;
  return run_problem_ + "; " + board_problem_;
}

void ClassLink::set_board_problem(const std::string& text) {
  const std::lock_guard lock(mutex_);
  board_problem_ = text;
}

// Called with the lock held and returns with it held, but lets it go while a run is made and
// written, so add_run() never waits for that. A run leaves the queue before the unlock, because
// the vector may change meanwhile. The result is false once finish() was called, and by then the
// queue is empty.
bool ClassLink::take_runs(Outbox& outbox, std::unique_lock<std::mutex>& lock) {
  while (!runs_.empty()) {
    auto make = std::move(runs_.front());
    runs_.erase(runs_.begin());
    lock.unlock();
    std::string refused;
    try {
      const std::string csv = make();
      refused = run_problem(csv);
      if (refused.empty()) {
        const std::uint64_t id = outbox.add(csv);
        std::fprintf(stderr, "share: run %llu is in the outbox\n", static_cast<unsigned long long>(id));
      }
    } catch (const std::exception& e) {
      refused = e.what();
    }
    if (!refused.empty()) {
      std::fprintf(stderr, "share: a run cannot be shared: %s\n", refused.c_str());
      const std::lock_guard again(mutex_);
      run_problem_ = "a run cannot be shared: " + refused;
    }
    lock.lock();
  }
  waiting_.store(outbox.ids().size(), std::memory_order_relaxed);
  return !finishing_;
}

// The thread's body. An exception from share() unlocks its mutex on the way out, so the handler
// can lock it again to record the failure. ended_ is set last, after the state and the rescue of
// the runs.
void ClassLink::run() noexcept {
  std::unique_ptr<Outbox> outbox;
  try {
    const Connection connection = resolve_();
    outbox = std::make_unique<Outbox>(folder_);
    share(connection, *outbox);
    state_.store(State::Ended, std::memory_order_release);
  } catch (const std::exception& e) {
    {
      const std::lock_guard lock(mutex_);
      failure_ = e.what();
    }
    state_.store(State::Failed, std::memory_order_release);
    // The runs given still go into the outbox when there is one.
    if (outbox) {
      try {
        std::unique_lock lock(mutex_);
        take_runs(*outbox, lock);
      } catch (const std::exception&) {
      }
    }
  }
  ended_.store(true, std::memory_order_release);
}

void ClassLink::share(const Connection& connection, Outbox& outbox) {
  std::unique_lock lock(mutex_);
  // Another sharer of the user delivers the outbox's runs while it runs; this
  // link takes over once it has ended.
  while (!outbox.try_lock()) {
    state_.store(State::OtherSharer, std::memory_order_release);
    // When told to finish here, the runs are in the outbox and are left for the other sharer to
    // deliver.
    if (!take_runs(outbox, lock)) return;
    wake_.wait_for(lock, kTick);
  }
  lock.unlock();
  // Made in this order because the feed uses the sharer and the capture comes from the feed; on
  // leaving they are destroyed in reverse.
  Sharer sharer(connection, &outbox);
  sharer.start();
  LiveFeed live(sharer);
  std::unique_ptr<capture::Session> capture;
  std::string capture_error;
  auto next_capture = std::chrono::steady_clock::now();
  lock.lock();
  while (take_runs(outbox, lock)) {
    lock.unlock();
    // A wait of 0 seconds only asks whether the capture has ended.
    if (capture && capture->wait(0.0)) {
      const std::string error = capture->error() ? error_text(capture->error()) : "the capture ended";
      // A retry comes every 2 seconds, so an error is printed only when its text differs from the
      // last one. An unplugged board does not fill the terminal.
      if (error != capture_error) std::fprintf(stderr, "share: the board cannot be read: %s\n", error.c_str());
      capture_error = error;
      set_board_problem("the board cannot be read: " + error);
      capture.reset();
      next_capture = std::chrono::steady_clock::now() + kCaptureRetry;
    }
    if (!capture && std::chrono::steady_clock::now() >= next_capture) {
      try {
        capture = live.start_capture();
        set_board_problem({});
      } catch (const std::exception& e) {
        if (capture_error != e.what()) std::fprintf(stderr, "share: the board cannot be read: %s\n", e.what());
        capture_error = e.what();
        set_board_problem(std::string("the board cannot be read: ") + e.what());
        next_capture = std::chrono::steady_clock::now() + kCaptureRetry;
      }
    }
    sharer.send_outbox();
    delivered_.store(sharer.runs_delivered(), std::memory_order_relaxed);
    state_.store(sharer.connected() ? State::Connected : State::Waiting, std::memory_order_release);
    lock.lock();
    // Woken early by a run given or by finish().
    wake_.wait_for(lock, kTick, [this] { return !runs_.empty() || finishing_; });
  }
  const double timeout_s = timeout_s_;
  lock.unlock();
  // The source of live readings stops before the sharer it feeds.
  if (capture) capture->stop();
  capture.reset();
  // A run finished just before the end is delivered now, when the broker is
  // there to take it: else it waits in the outbox for the next sharer.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  // Ends early once the outbox is empty; a timeout of 0 skips the wait.
  while (!outbox.ids().empty() && std::chrono::steady_clock::now() < end) {
    sharer.send_outbox();  // when connected, the runs not yet on their way
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  sharer.stop(timeout_s);
  delivered_.store(sharer.runs_delivered(), std::memory_order_relaxed);
  lock.lock();
  // Runs given while the link was winding down still reach the outbox, though this sharer no
  // longer sends them.
  take_runs(outbox, lock);
}

}  // namespace korva::share
