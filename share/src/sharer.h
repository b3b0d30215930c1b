// A PC's connection to the class's broker (libmosquitto, its network on a
// thread of the library's own): the PC's status, its live values and the runs
// of its outbox.
//
// The connection is a persistent session (clean session off, a client id made
// of the class and the name), so that the broker keeps what it owes the PC and
// the library sends again, after a reconnect, every part of a run the broker had
// not acknowledged. The library reconnects with a back-off of 1 s doubling to
// 30 s. While there is no broker the live values are dropped (QoS 0) and the
// runs wait in the outbox; each run is published when the PC is connected and
// not already on its way, and leaves the outbox once all its parts are
// acknowledged.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "class_rules.h"
#include "outbox.h"

struct mosquitto;

namespace korva::share {

struct Connection {
  Broker broker;
  std::string class_name;
  std::string name;
  std::optional<std::string> password;  // user name: `name`
  std::optional<std::filesystem::path> cafile;
  // The PC's status: "online" retained at each connect, "offline" as the last will.
  bool status = true;
};

class Sharer {
 public:
  // Raises std::runtime_error when the library cannot be set up (a TLS file
  // it cannot read, say); a broker that cannot be reached is not an error.
  Sharer(Connection connection, Outbox* outbox);
  ~Sharer();
  Sharer(const Sharer&) = delete;
  Sharer& operator=(const Sharer&) = delete;

  // Starts the library's thread, which connects and reconnects.
  void start();
  bool connected() const { return connected_.load(std::memory_order_acquire); }

  // One live message, when connected (QoS 0: dropped otherwise).
  void publish_live(const std::string& payload);
  // Publishes the outbox's runs that are not on their way; when connected.
  void send_outbox();
  // Runs published and not yet acknowledged.
  std::size_t runs_on_their_way() const;
  std::uint64_t runs_delivered() const { return delivered_.load(); }

  // Says "offline" (when connected, waiting at most `timeout_s` for it),
  // disconnects and ends the library's thread.
  void stop(double timeout_s);

 private:
  static void on_connect(mosquitto*, void* self, int rc);
  static void on_disconnect(mosquitto*, void* self, int rc);
  static void on_publish(mosquitto*, void* self, int mid);
  static void on_log(mosquitto*, void* self, int level, const char* text);
  void publish_run(std::uint64_t id);

  Connection connection_;
  Outbox* outbox_;
  mosquitto* mosq_ = nullptr;
  bool started_ = false;
  std::atomic<bool> connected_{false};
  std::atomic<bool> told_lost_{false};
  std::atomic<std::uint64_t> delivered_{0};
  std::atomic<int> offline_mid_{-1};
  std::atomic<bool> offline_acked_{false};
  std::string last_error_;  // the library's last error said; its thread's only

  mutable std::mutex mutex_;             // guards the runs on their way
  std::map<int, std::uint64_t> parts_;   // message id -> run
  std::map<std::uint64_t, int> waiting_;  // run -> parts not acknowledged
};

}  // namespace korva::share
