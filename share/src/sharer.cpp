#include "sharer.h"

#include <mosquitto.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace korva::share {

namespace {

constexpr int kKeepAliveS = 10;

struct Library {
  Library() { mosquitto_lib_init(); }
  ~Library() { mosquitto_lib_cleanup(); }
};

void library() { static Library once; }

std::string broker_text(const Broker& broker) {
  const bool v6 = broker.host.find(':') != std::string::npos;
  return (v6 ? "[" + broker.host + "]" : broker.host) + ":" + std::to_string(broker.port);
}

}  // namespace

Sharer::Sharer(Connection connection, Outbox* outbox) : connection_(std::move(connection)), outbox_(outbox) {
  library();
  const std::string id = "korvalab-" + connection_.class_name + "-" + connection_.name;
  mosq_ = mosquitto_new(id.c_str(), false, this);
  if (mosq_ == nullptr) throw std::runtime_error("cannot set up the MQTT client");
  // A set-up refused (a TLS file that cannot be used) gives the client back:
  // the destructor does not run for a constructor that throws.
  try {
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (connection_.password &&
        mosquitto_username_pw_set(mosq_, connection_.name.c_str(), connection_.password->c_str()) != MOSQ_ERR_SUCCESS)
      throw std::runtime_error("cannot set the broker's user name and password");
    if (connection_.cafile) {
      const int rc = mosquitto_tls_set(mosq_, connection_.cafile->c_str(), nullptr, nullptr, nullptr, nullptr);
      if (rc != MOSQ_ERR_SUCCESS)
        throw std::runtime_error("cannot use " + connection_.cafile->string() + " for TLS: " + mosquitto_strerror(rc));
    }
  } catch (...) {
    mosquitto_destroy(mosq_);
    mosq_ = nullptr;
    throw;
  }
  if (connection_.status) {
    const std::string topic = status_topic(connection_.class_name, connection_.name);
    mosquitto_will_set(mosq_, topic.c_str(), 7, "offline", 1, true);
  }
  mosquitto_reconnect_delay_set(mosq_, 1, 30, true);
  mosquitto_connect_callback_set(mosq_, &Sharer::on_connect);
  mosquitto_disconnect_callback_set(mosq_, &Sharer::on_disconnect);
  mosquitto_publish_callback_set(mosq_, &Sharer::on_publish);
  mosquitto_log_callback_set(mosq_, &Sharer::on_log);
}

void Sharer::on_log(mosquitto*, void* self_pointer, int level, const char* text) {
  // The library's errors (a TLS certificate that does not verify, say), each
  // said once while it repeats at every retry.
  auto* self = static_cast<Sharer*>(self_pointer);
  if ((level & MOSQ_LOG_ERR) == 0 || text == nullptr || self->last_error_ == text) return;
  self->last_error_ = text;
  std::fprintf(stderr, "share: %s\n", text);
}

Sharer::~Sharer() {
  if (started_) stop(0.0);
  mosquitto_destroy(mosq_);
}

void Sharer::start() {
  // An address that cannot be resolved now may be later: the library's
  // thread retries it as it does a broker that is down.
  const int rc = mosquitto_connect_async(mosq_, connection_.broker.host.c_str(), connection_.broker.port, kKeepAliveS);
  if (rc != MOSQ_ERR_SUCCESS)
    std::fprintf(stderr, "share: cannot reach the broker %s yet (%s); trying again\n",
                 broker_text(connection_.broker).c_str(), mosquitto_strerror(rc));
  if (mosquitto_loop_start(mosq_) != MOSQ_ERR_SUCCESS) throw std::runtime_error("cannot start the MQTT client");
  started_ = true;
}

void Sharer::on_connect(mosquitto* mosq, void* self_pointer, int rc) {
  auto* self = static_cast<Sharer*>(self_pointer);
  if (rc != 0) {
    // Refused: a wrong password or a name the broker does not know. The
    // library tries again with its back-off; said once.
    if (!self->told_lost_.exchange(true))
      std::fprintf(stderr, "share: the broker %s refused the connection: %s\n",
                   broker_text(self->connection_.broker).c_str(), mosquitto_connack_string(rc));
    return;
  }
  if (self->connection_.status) {
    const std::string topic = status_topic(self->connection_.class_name, self->connection_.name);
    mosquitto_publish(mosq, nullptr, topic.c_str(), 6, "online", 1, true);
  }
  self->told_lost_ = false;
  self->last_error_.clear();
  self->connected_.store(true, std::memory_order_release);
  std::fprintf(stderr, "share: connected to %s as %s\n", broker_text(self->connection_.broker).c_str(),
               pc_topic(self->connection_.class_name, self->connection_.name).c_str());
}

void Sharer::on_disconnect(mosquitto*, void* self_pointer, int rc) {
  auto* self = static_cast<Sharer*>(self_pointer);
  self->connected_.store(false, std::memory_order_release);
  if (rc != 0 && !self->told_lost_.exchange(true))
    std::fprintf(stderr, "share: lost the broker %s; reconnecting\n", broker_text(self->connection_.broker).c_str());
}

void Sharer::on_publish(mosquitto*, void* self_pointer, int mid) {
  auto* self = static_cast<Sharer*>(self_pointer);
  if (mid == self->offline_mid_.load()) self->offline_acked_ = true;
  std::optional<std::uint64_t> done;
  {
    const std::lock_guard lock(self->mutex_);
    const auto part = self->parts_.find(mid);
    if (part == self->parts_.end()) return;
    const std::uint64_t run = part->second;
    self->parts_.erase(part);
    if (--self->waiting_[run] == 0) {
      self->waiting_.erase(run);
      done = run;
    }
  }
  if (done) {
    if (self->outbox_ != nullptr) self->outbox_->remove(*done);
    ++self->delivered_;
    std::fprintf(stderr, "share: run %llu delivered\n", static_cast<unsigned long long>(*done));
  }
}

void Sharer::publish_live(const std::string& payload) {
  if (!connected()) return;
  const std::string topic = live_topic(connection_.class_name, connection_.name);
  mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 0, false);
}

void Sharer::send_outbox() {
  if (outbox_ == nullptr || !connected()) return;
  for (const std::uint64_t id : outbox_->ids()) {
    {
      const std::lock_guard lock(mutex_);
      if (waiting_.contains(id)) continue;
    }
    publish_run(id);
    if (!connected()) return;
  }
}

void Sharer::publish_run(std::uint64_t id) {
  const std::optional<std::string> csv = outbox_->read(id);
  if (!csv) return;
  if (const std::string problem = run_problem(*csv); !problem.empty()) {
    // Put there by hand or cut short: it would never be delivered.
    std::fprintf(stderr, "share: run %llu of the outbox is dropped: %s\n", static_cast<unsigned long long>(id),
                 problem.c_str());
    outbox_->remove(id);
    return;
  }
  const std::size_t chunks = chunk_count(csv->size());
  // The lock is held while the parts are handed to the library, so that an
  // acknowledgement that comes at once finds its part recorded; the library's
  // thread takes it only in on_publish, and publishing takes no lock of the
  // library's callbacks.
  const std::lock_guard lock(mutex_);
  int parts = 0;
  auto publish = [&](const std::string& topic, const char* data, std::size_t size) {
    int mid = 0;
    const int rc = mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(size), data, 1, true);
    if (rc != MOSQ_ERR_SUCCESS) return false;
    parts_[mid] = id;
    ++parts;
    return true;
  };
  bool all = true;
  for (std::size_t k = 0; k < chunks && all; ++k) {
    const std::size_t from = k * kChunkBytes;
    all = publish(chunk_topic(connection_.class_name, connection_.name, id, k), csv->data() + from,
                  std::min(kChunkBytes, csv->size() - from));
  }
  // The manifest last: a reader that has it has every chunk before it.
  if (all) {
    const std::string manifest = run_manifest(id, csv->size());
    all = publish(run_topic(connection_.class_name, connection_.name, id), manifest.data(), manifest.size());
  }
  if (parts > 0) waiting_[id] = parts;
  if (!all) std::fprintf(stderr, "share: run %llu could not be handed on whole; it is sent again\n",
                         static_cast<unsigned long long>(id));
}

std::size_t Sharer::runs_on_their_way() const {
  const std::lock_guard lock(mutex_);
  return waiting_.size();
}

void Sharer::stop(double timeout_s) {
  if (!started_) return;
  started_ = false;
  if (connection_.status && connected()) {
    const std::string topic = status_topic(connection_.class_name, connection_.name);
    int mid = 0;
    offline_mid_ = -1;
    if (mosquitto_publish(mosq_, &mid, topic.c_str(), 7, "offline", 1, true) == MOSQ_ERR_SUCCESS) {
      offline_mid_ = mid;
      const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
      while (!offline_acked_ && connected() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // The library's thread ends once the DISCONNECT is out, so that the broker
  // takes the end as clean and keeps its last will to itself; cancelling the
  // thread could close the socket first, and the broker would say "offline"
  // a second time.
  mosquitto_disconnect(mosq_);
  mosquitto_loop_stop(mosq_, false);
  connected_ = false;
}

}  // namespace korva::share
