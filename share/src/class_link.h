// A PC sharing with the class, on a thread of its own: the outbox locked, the
// connection to the broker (Sharer), the board's live values (LiveFeed, its
// capture started again 2 s after the board ended it) and the outbox's runs
// published as the broker takes them. korvalab share runs one until it is
// ended; the recorder's "Share with the class" switch runs one while it is on.
//
// Nothing here waits on the caller's thread: start(), add_run() and finish()
// return at once, and state() is read from an atomic. When another process of
// the user holds the outbox (korvalab share running), the link does not
// connect: the runs it is given go into the outbox, for that sharer to deliver,
// and it shares itself once that sharer has ended.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "class_rules.h"
#include "sharer.h"

namespace korva::share {

// This machine's name, up to its first dot: a PC's name when none is given.
std::string host_name();

// The connection that class settings give, the first's keys before the
// second's: the broker (TLS's port 8883 when a cafile is named and no port),
// the class (default "lab"), the name (default host_name()), the password
// read from the password file (password_from). Raises BadClassSetting when no
// broker is given, or a name is not one a class or PC may have.
Connection connection_of(const ClassSetting& first, const ClassSetting& second);

class ClassLink {
 public:
  enum class State {
    Starting,     // the link's thread has not yet set up
    Waiting,      // no broker yet (down, unreachable, refusing): trying again
    Connected,    // connected to the broker
    OtherSharer,  // another sharer of the user has the outbox: runs are left to it
                  // (until it ends: the link then connects)
    Failed,       // cannot share (problem() says why); the link has ended
    Ended,        // finished
  };

  // `resolve` gives the connection (the class setting read, the password
  // file): called on the link's thread, a std::exception from it is a Failed
  // link. `outbox` is the outbox's folder (default_outbox()).
  ClassLink(std::function<Connection()> resolve, std::filesystem::path outbox);
  // finish() and waits for the link's thread (at most about finish's timeout).
  ~ClassLink();
  ClassLink(const ClassLink&) = delete;
  ClassLink& operator=(const ClassLink&) = delete;

  void start();

  // A finished run: `make` gives its CSV (the recorder's form), called on the
  // link's thread, so that a long run's text is not made on the caller's. The
  // run goes into the outbox (said on standard error, and in problem(), when it
  // is not a run that may be shared); runs given before finish() are all put
  // there, whether the broker was reached or not.
  void add_run(std::function<std::string()> make);

  // Ends the link: the live capture stopped, the runs given put in the
  // outbox and sent (waiting at most `timeout_s` for the broker to take the
  // outbox's runs, the connection too when it is not there yet), "offline" said (as long again at most), the
  // connection closed. Returns at once; ended() once done.
  void finish(double timeout_s = 1.0);

  State state() const { return state_.load(std::memory_order_acquire); }
  bool ended() const { return ended_.load(std::memory_order_acquire); }
  // Why the link failed; else what is wrong while it shares: the last run
  // refused, why the board cannot be read (until its capture starts again);
  // empty when nothing is.
  std::string problem() const;
  // The runs in the outbox, and those the broker has taken from this link.
  std::size_t runs_waiting() const { return waiting_.load(std::memory_order_relaxed); }
  std::uint64_t runs_delivered() const { return delivered_.load(std::memory_order_relaxed); }

 private:
  void run() noexcept;
  void share(const Connection& connection, Outbox& outbox);
  // The runs given so far into the outbox; false when finishing.
  bool take_runs(Outbox& outbox, std::unique_lock<std::mutex>& lock);
  void set_board_problem(const std::string& text);

  std::function<Connection()> resolve_;
  std::filesystem::path folder_;
  std::thread thread_;

  mutable std::mutex mutex_;  // guards what follows, up to board_problem_
  std::condition_variable wake_;
  std::vector<std::function<std::string()>> runs_;
  bool finishing_ = false;
  double timeout_s_ = 1.0;
  std::string failure_;        // why the link failed
  std::string run_problem_;    // the last run refused
  std::string board_problem_;  // why the board cannot be read

  std::atomic<State> state_{State::Starting};
  std::atomic<bool> ended_{false};
  std::atomic<std::size_t> waiting_{0};
  std::atomic<std::uint64_t> delivered_{0};
};

}  // namespace korva::share
