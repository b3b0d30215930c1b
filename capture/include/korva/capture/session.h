// A session on the board: one piece of work with the bus (a capture, a sweep,
// a scan of some inputs, an output write), run on a thread of its own, whose
// blocks go to the listeners added before it started.
//
//   Session session(settings);      // every check here: RuntimeError 5 or 380,
//                                   // before any bus access
//   session.add(listener);          // before start(), any number
//   session.start();                // its own thread: started(), block()...,
//                                   // ended() on the listeners, in order added
//   session.stop();                 // from any thread or a signal handler
//   session.wait(0.1);              // true once ended; wait() for ever
//   // ~Session stops it and joins its thread
//
// What the session does is made from the settings it is given:
// - Settings: a capture (see capture.h), blocks as they are read;
// - SweepSettings: a staircase on an output, one block a step (a sample of
//   the inputs, and the value set in Block::set);
// - ScanSettings: one reading of each input, one block of one sample;
// - WriteSettings: the outputs written, no block.
//
// The listeners are called on the session's thread, one after the other, and
// the session waits for each: a listener that takes long delays the bus reads
// (a paced capture then misses grid points, and counts them). A listener that
// throws ends the session with that error. Every buffer is allocated before
// the first sample: a running session allocates nothing per sample itself.
//
// stop() ends the session within a few milliseconds wherever it is: between
// two reads of a capture, in a trigger wait, in the settle time of a sweep, in
// the wait for a grid point. It is an atomic store: safe in a signal handler.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "korva/capture/capture.h"

namespace korva::capture {

// One reading of each input, in the order given.
struct ScanSettings {
  std::uint16_t port = 888;
  std::vector<int> inputs;
};

// The outputs written, in the order given.
struct WriteSettings {
  std::uint16_t port = 888;
  std::vector<OutputStep> outputs;
};

class Session;

// What a session tells: each call on the session's thread.
class Listener {
 public:
  virtual ~Listener() = default;
  // The session's thread has begun, before any bus access.
  virtual void started(const Session& /*session*/) {}
  // A block of samples, valid during the call only.
  virtual void block(const Block& /*block*/) {}
  // The end: `error` is null when the session ended as asked (done, stopped,
  // timed out: see the summary), else what ended it (the library's RuntimeError,
  // the driver's or the port's own, a listener's).
  virtual void ended(const Summary& /*summary*/, const std::exception_ptr& /*error*/) {}
};

class Session {
 public:
  enum class Kind { Capture, Sweep, Scan, Write };

  explicit Session(Settings settings);
  explicit Session(SweepSettings settings);
  explicit Session(ScanSettings settings);
  explicit Session(WriteSettings settings);
  // Stops the session and joins its thread.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A listener, which must outlive the session; only before start()
  // (std::logic_error after it).
  void add(Listener& listener);
  // Starts the session's thread; once (std::logic_error the second time). A
  // session stopped before it started starts and ends at once, touching no bus.
  void start();
  // Asks the session to end: safe from any thread and from a signal handler.
  void stop() noexcept;
  // Waits for the end, at most `timeout_s` seconds (negative: for ever); true
  // once the session has ended, its listeners' ended() returned. A session not
  // started has not ended.
  bool wait(double timeout_s) const;
  void wait() const { wait(-1.0); }

  Kind kind() const;
  // The inputs of every block's samples, in order.
  const std::vector<int>& inputs() const;
  bool stop_requested() const noexcept { return stop_.load(std::memory_order_relaxed); }

  // After the end (wait() true): what it did, and what ended it (null when it
  // ended as asked).
  const Summary& summary() const { return summary_; }
  std::exception_ptr error() const { return error_; }
  // After the end: throws what ended it, if anything did.
  void rethrow_error() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  void run() noexcept;

  std::variant<Settings, SweepSettings, ScanSettings, WriteSettings> settings_;
  std::vector<Listener*> listeners_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  bool started_ = false;

  mutable std::mutex mutex_;
  mutable std::condition_variable ended_cv_;
  bool ended_ = false;  // guarded by mutex_
  Summary summary_;
  std::exception_ptr error_;
};

}  // namespace korva::capture
