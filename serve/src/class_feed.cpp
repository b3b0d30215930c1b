/*
 * Receives a class's messages from an MQTT broker and hands them to the server in batches. start()
 * launches the library's network thread, whose callbacks reach this object through a raw pointer;
 * on_message queues copies under the mutex and take() empties that queue for the server. The
 * connection mark and the overflow count are atomics, so they are read without the lock. The
 * network thread has to end before the client and this object go away.
 */
#include "class_feed.h"

#include <cstdio>
#include <mosquitto.h>
#include <stdexcept>

#include "rules.h"

namespace korva::serve {

namespace {

constexpr int kKeepAliveS = 10;

struct Library {
  Library() { mosquitto_lib_init(); }
  ~Library() { mosquitto_lib_cleanup(); }
};

// An IPv6 host goes in brackets, so that its own colons are not read as the port's: "::1" with
// port 1883 gives "[::1]:1883".
std::string broker_text(const share::Broker& broker) {
  const bool v6 = broker.host.find(':') != std::string::npos;
  return (v6 ? "[" + broker.host + "]" : broker.host) + ":" + std::to_string(broker.port);
}

}  // namespace

ClassFeed::ClassFeed(ClassLogin login) : login_(std::move(login)) {
  // A function's static: the first feed initialises the library before making its client, later
  // feeds share that, and the cleanup waits for the program's exit.
  static Library library;
  // A clean session of a client id of its own: a page started twice does not
  // throw the other off, and what was sent while it was away is in the
  // retained messages.
  const std::string id = "korvalab-page-" + random_code(10).toStdString();
  // `this` is what the library passes back to each callback as `self_pointer`, so the object must
  // stay at one address while the client lives.
  mosq_ = mosquitto_new(id.c_str(), true, this);
  if (mosq_ == nullptr) throw std::runtime_error("cannot make an MQTT client");
  mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  if (mosquitto_username_pw_set(mosq_, login_.user.c_str(), login_.password ? login_.password->c_str() : nullptr) !=
      MOSQ_ERR_SUCCESS)
    throw std::runtime_error("cannot set the broker's login");
  if (login_.cafile) {
    const int rc = mosquitto_tls_set(mosq_, login_.cafile->c_str(), nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
      throw std::runtime_error("cannot use " + *login_.cafile + " for TLS: " + mosquitto_strerror(rc));
  }
  mosquitto_reconnect_delay_set(mosq_, 1, 30, true);
  mosquitto_connect_callback_set(mosq_, &ClassFeed::on_connect);
  mosquitto_disconnect_callback_set(mosq_, &ClassFeed::on_disconnect);
  mosquitto_message_callback_set(mosq_, &ClassFeed::on_message);
  mosquitto_log_callback_set(mosq_, &ClassFeed::on_log);
}

ClassFeed::~ClassFeed() {
  // Without a started thread there is nothing to stop. With one, it must be over before
  // mosquitto_destroy, since its callbacks still use this object.
  if (started_) {
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, true);
  }
  mosquitto_destroy(mosq_);
}

void ClassFeed::start() {
  const int rc = mosquitto_connect_async(mosq_, login_.broker.host.c_str(), login_.broker.port, kKeepAliveS);
  // A failed first attempt is only printed, and the thread starts all the same; only a thread that
  // cannot start is raised.
  if (rc != MOSQ_ERR_SUCCESS)
    std::fprintf(stderr, "korvalab serve: the class's broker %s: %s (trying again)\n",
                 broker_text(login_.broker).c_str(), mosquitto_strerror(rc));
  if (mosquitto_loop_start(mosq_) != MOSQ_ERR_SUCCESS) throw std::runtime_error("cannot start the MQTT client");
  started_ = true;
}

void ClassFeed::on_connect(mosquitto* mosq, void* self_pointer, int rc) {
  auto* self = static_cast<ClassFeed*>(self_pointer);
  if (rc != 0) {
    // Retries would repeat the same refusal, so a code is printed only when it differs from the
    // last one. A connection that succeeds resets it to 0, and a later refusal is told again.
    if (rc != self->last_refusal_)
      std::fprintf(stderr, "korvalab serve: the broker %s refused the connection: %s\n",
                   broker_text(self->login_.broker).c_str(), mosquitto_connack_string(rc));
    self->last_refusal_ = rc;
    return;
  }
  self->last_refusal_ = 0;
  const std::string topic = std::string(share::kTopicRoot) + "/" + self->login_.class_name + "/#";
  mosquitto_subscribe(mosq, nullptr, topic.c_str(), 1);
  self->connected_ = true;
  std::fprintf(stderr, "korvalab serve: listening to the class %s on %s\n", self->login_.class_name.c_str(),
               broker_text(self->login_.broker).c_str());
}

void ClassFeed::on_disconnect(mosquitto*, void* self_pointer, int) {
  static_cast<ClassFeed*>(self_pointer)->connected_ = false;
}

void ClassFeed::on_log(mosquitto*, void* self_pointer, int level, const char* text) {
  // The library's reason for a failed TLS handshake (a wrong authority), once.
  auto* self = static_cast<ClassFeed*>(self_pointer);
  if (level != MOSQ_LOG_ERR || text == nullptr || self->last_error_ == text) return;
  self->last_error_ = text;
  std::fprintf(stderr, "korvalab serve: the class's broker: %s\n", text);
}

void ClassFeed::on_message(mosquitto*, void* self_pointer, const mosquitto_message* message) {
  auto* self = static_cast<ClassFeed*>(self_pointer);
  const std::size_t bytes = static_cast<std::size_t>(std::max(message->payloadlen, 0));
  std::lock_guard lock(self->mutex_);
  // When full, the newest message is the one lost, and what already waits stays in order. The byte
  // count covers payloads, not topics.
  if (self->waiting_.size() >= kMaxWaitingMessages || self->waiting_bytes_ + bytes > kMaxWaitingBytes) {
    ++self->overflowed_;
    return;
  }
  self->waiting_bytes_ += bytes;
  // Both parts are copied, because the library frees its message once the callback returns.
  self->waiting_.emplace_back(QByteArray(message->topic),
                              QByteArray(static_cast<const char*>(message->payload), static_cast<qsizetype>(bytes)));
}

std::vector<ClassFeed::Message> ClassFeed::take() {
  std::vector<Message> out;
  std::lock_guard lock(mutex_);
  // Swapping keeps the lock short: the network thread goes on with an empty queue while the caller
  // works through the old one.
  out.swap(waiting_);
  waiting_bytes_ = 0;
  return out;
}

}  // namespace korva::serve
