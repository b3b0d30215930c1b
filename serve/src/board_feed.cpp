/*
 * Passes samples and output writes between the threads of the capture sessions and the feed's own
 * thread. Samples gather under mutex_ in block() until take() moves them out, while the end of a
 * capture or a write comes back as a queued call, because handling it destroys or replaces the
 * session that reported it. A failed capture arms a timer that leads back to start_capture(), and
 * each finished write starts the next one waiting.
 */
#include "board_feed.h"

#include <chrono>
#include <cmath>
#include <exception>

namespace korva::serve {

namespace {

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// No exception gives an empty text, which write_ended() reads as success.
QString text_of(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace

// One output write on the bus: its session and the listener told of its end.
class BoardFeed::Writer : public capture::Listener {
 public:
  // The write begins on construction. session_ is declared last, so it is destroyed first, while
  // the fields that ended() reads still exist.
  Writer(BoardFeed& feed, std::uint16_t port, int output, int value)
      : feed_(feed),
        output_(output),
        value_(value),
        session_(capture::WriteSettings{port, {capture::OutputStep{output, static_cast<std::uint8_t>(value)}}}) {
    session_.add(*this);
    session_.start();
  }

 private:
  void ended(const capture::Summary&, const std::exception_ptr& error) override {
    // write_ended() destroys this Writer, so the call is queued and carries copies, with nothing
    // pointing back into the Writer.
    QMetaObject::invokeMethod(
        &feed_, [feed = &feed_, output = output_, value = value_, text = text_of(error)] {
          feed->write_ended(output, value, text);
        },
        Qt::QueuedConnection);
  }

  BoardFeed& feed_;
  int output_, value_;
  capture::Session session_;
};

BoardFeed::BoardFeed(std::uint16_t port, std::vector<int> inputs, double rate, QObject* parent)
    : QObject(parent), port_(port), inputs_(std::move(inputs)), rate_(rate) {
  started_ns_ = now_ns();
  restart_.setSingleShot(true);
  restart_.setInterval(2000);
  connect(&restart_, &QTimer::timeout, this, [this] { start_capture(); });
}

// Members are destroyed in reverse order, which would take mutex_ and the waiting samples before
// capture_, whose thread uses them in block(). The sessions are therefore ended by hand first.
BoardFeed::~BoardFeed() {
  if (capture_) capture_->stop();
  capture_.reset();
  writer_.reset();
}

void BoardFeed::start() { start_capture(); }

void BoardFeed::start_capture() {
  capture::Settings settings;
  settings.port = port_;
  settings.inputs = inputs_;
  settings.rate = rate_;
  // Blocks of about 10 ms, so that a reading reaches the page within a frame.
  settings.block = static_cast<std::size_t>(std::max(1.0, std::floor(rate_ / 100.0)));
  capture_.reset();
  try {
    capture_ = std::make_unique<capture::Session>(std::move(settings));  // checked here, before any bus access
  } catch (const std::exception& e) {
    capture_ended(QString::fromUtf8(e.what()));
    return;
  }
  // block() reads offset_ without its own guard, so it is set before the new session starts. For a
  // capture begun 7.5 s into the feed, a sample at 0.25 is kept as 7.75.
  offset_ = static_cast<double>(now_ns() - started_ns_) * 1e-9;
  capture_->add(*this);
  capture_->start();
}

void BoardFeed::block(const capture::Block& block) {
  const std::lock_guard lock(mutex_);
  for (const double t : block.t) t_waiting_.push_back(t + offset_);
  counts_waiting_.insert(counts_waiting_.end(), block.counts.begin(), block.counts.end());
  missed_waiting_ += block.missed;
  if (failed_) {
    failed_ = false;
    // Queued, so that the signal is not emitted with mutex_ held: a slot calling take() would lock
    // it again. The very first start emits none, as failed_ begins false.
    QMetaObject::invokeMethod(this, [this] { emit capture_running(); }, Qt::QueuedConnection);
  }
}

void BoardFeed::ended(const capture::Summary&, const std::exception_ptr& error) {
  // Never ends as asked while the server runs: a capture without an end.
  QMetaObject::invokeMethod(this, [this, text = text_of(error)] { capture_ended(text); }, Qt::QueuedConnection);
}

void BoardFeed::capture_ended(const QString& error) {
  {
    const std::lock_guard lock(mutex_);
    failed_ = true;
  }
  emit capture_failed(error.isEmpty() ? QStringLiteral("the capture ended") : error);
  restart_.start();
}

void BoardFeed::take(std::vector<double>& t, std::vector<std::uint8_t>& counts) {
  const std::lock_guard lock(mutex_);
  t.insert(t.end(), t_waiting_.begin(), t_waiting_.end());
  counts.insert(counts.end(), counts_waiting_.begin(), counts_waiting_.end());
  t_waiting_.clear();
  counts_waiting_.clear();
  // missed_ changes only here, so missed() needs no lock; block() counts in missed_waiting_
  // instead.
  missed_ += missed_waiting_;
  missed_waiting_ = 0;
}

// With 10 on the bus, calls for 20 and then 30 leave only 30 waiting; 20 is never written.
void BoardFeed::write_output(int output, std::uint8_t value) {
  wanted_[static_cast<std::size_t>(output)] = value;
  if (!writer_) next_write();
}

void BoardFeed::next_write() {
  for (int output = 0; output < 2; ++output) {
    auto& wanted = wanted_[static_cast<std::size_t>(output)];
    if (!wanted) continue;
    const int value = *wanted;
    // Cleared before the attempt, so a value that fails is reported once and not tried again.
    wanted.reset();
    try {
      writer_ = std::make_unique<Writer>(*this, port_, output, value);
    } catch (const std::exception& e) {
      emit output_failed(output, QString::fromUtf8(e.what()));
      continue;
    }
    return;
  }
}

void BoardFeed::write_ended(int output, int value, const QString& error) {
  writer_.reset();  // its session has ended: joined at once
  if (error.isEmpty()) {
    // Set only after success; a failed write leaves the last value known to be written.
    outputs_[static_cast<std::size_t>(output)] = value;
    emit output_written(output, value);
  } else {
    emit output_failed(output, error);
  }
  next_write();
}

}  // namespace korva::serve
