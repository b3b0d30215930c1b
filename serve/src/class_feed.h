// The class's broker as the teacher's page hears it: a libmosquitto client on a
// thread of the library's own, subscribed to the class's topics with the
// teacher's login, whose messages wait here (bounded) until the server's next
// tick takes them. The library reconnects after a lost connection or a broker
// that is not there yet, 1 s doubling to 30 s, and the subscription is made
// again at each connect: the retained statuses and runs then come anew.
#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "class_rules.h"

struct mosquitto;
struct mosquitto_message;

namespace korva::serve {

// What waits for the server at most: beyond, messages are dropped (and counted).
inline constexpr std::size_t kMaxWaitingMessages = 50'000;
inline constexpr std::size_t kMaxWaitingBytes = 64u * 1024 * 1024;

struct ClassLogin {
  share::Broker broker;
  std::string class_name = "lab";
  std::string user = "teacher";
  std::optional<std::string> password;
  std::optional<std::string> cafile;  // TLS, with this certificate authority
};

class ClassFeed {
 public:
  explicit ClassFeed(ClassLogin login);
  ~ClassFeed();
  ClassFeed(const ClassFeed&) = delete;
  ClassFeed& operator=(const ClassFeed&) = delete;

  // Connects (in the background) and keeps connecting; raises what the library
  // says when it cannot even start.
  void start();

  using Message = std::pair<QByteArray, QByteArray>;  // topic, payload
  // The messages since the last call, oldest first.
  std::vector<Message> take();
  bool connected() const { return connected_.load(); }
  // Messages dropped because the server did not take them in time.
  std::uint64_t overflowed() const { return overflowed_.load(); }
  const ClassLogin& login() const { return login_; }

 private:
  static void on_connect(mosquitto* mosq, void* self, int rc);
  static void on_disconnect(mosquitto* mosq, void* self, int rc);
  static void on_message(mosquitto* mosq, void* self, const mosquitto_message* message);
  static void on_log(mosquitto* mosq, void* self, int level, const char* text);

  ClassLogin login_;
  mosquitto* mosq_ = nullptr;
  bool started_ = false;
  std::atomic<bool> connected_{false};
  std::atomic<std::uint64_t> overflowed_{0};
  int last_refusal_ = 0;    // the library's thread only
  std::string last_error_;  // the library's thread only
  std::mutex mutex_;
  std::vector<Message> waiting_;
  std::size_t waiting_bytes_ = 0;
};

}  // namespace korva::serve
