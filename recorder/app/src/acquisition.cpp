#include "acquisition.h"

#include <exception>

namespace korva::recorder {

Acquisition::Acquisition(capture::Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
  capture_.emplace(settings_);  // checks the settings now, on the window's thread
  capture_->stop_when(&stop_);
}

Acquisition::~Acquisition() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void Acquisition::start() {
  running_ = true;
  thread_ = std::thread([this] { work(); });
}

void Acquisition::stop() { stop_ = true; }

void Acquisition::work() {
  QString error;
  try {
    capture_->run([this](const capture::Block& block) {
      const std::lock_guard lock(mutex_);
      times_.insert(times_.end(), block.t.begin(), block.t.end());
      counts_.insert(counts_.end(), block.counts.begin(), block.counts.end());
      missed_waiting_ += block.missed;
      no_answer_waiting_ = no_answer_waiting_ || block.no_answer;
    });
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  QMetaObject::invokeMethod(
      this,
      [this, error] {
        if (thread_.joinable()) thread_.join();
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
