#include "acquisition.h"

#include <exception>

namespace korva::recorder {

Acquisition::Acquisition(capture::Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), session_(std::make_unique<capture::Session>(settings_)) {
  session_->add(*this);
}

// The session first, while this listener is whole.
Acquisition::~Acquisition() { session_.reset(); }

void Acquisition::start() {
  running_ = true;
  session_->start();
}

void Acquisition::stop() { session_->stop(); }

void Acquisition::block(const capture::Block& block) {
  const std::lock_guard lock(mutex_);
  times_.insert(times_.end(), block.t.begin(), block.t.end());
  counts_.insert(counts_.end(), block.counts.begin(), block.counts.end());
  missed_waiting_ += block.missed;
  no_answer_waiting_ = no_answer_waiting_ || block.no_answer;
}

void Acquisition::ended(const capture::Summary&, const std::exception_ptr& failure) {
  QString error;
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    } catch (...) {
      error = QStringLiteral("the capture failed");
    }
  }
  // To the window's thread; dropped if this is gone by then.
  QMetaObject::invokeMethod(
      this,
      [this, error] {
        running_ = false;
        emit finished(error);
      },
      Qt::QueuedConnection);
}

std::size_t Acquisition::take_into(Run& run) {
  std::vector<double> times;
  std::vector<std::uint8_t> counts;
  {
    const std::lock_guard lock(mutex_);
    times.swap(times_);
    counts.swap(counts_);
    missed_ += missed_waiting_;
    missed_waiting_ = 0;
    no_answer_ = no_answer_ || no_answer_waiting_;
  }
  const std::size_t width = settings_.inputs.size();
  for (std::size_t s = 0; s < times.size(); ++s) {
    // A triggered capture's samples before the trigger have negative times;
    // they come first and in order, as every sample does.
    run.append(times[s], std::span(counts.data() + s * width, width));
  }
  return times.size();
}

}  // namespace korva::recorder
