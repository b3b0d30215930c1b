#include "acquisition.h"

#include <time.h>

#include <cmath>
#include <exception>

namespace korva::recorder {

// Each session checks its settings when it is made, on the window's thread,
// before any bus access: a refusal is thrown to the caller.
Acquisition::Acquisition(capture::Settings settings, QObject* parent)
    : Acquisition(std::make_unique<capture::Session>(settings), settings.inputs.size(), settings.rate, -1.0, parent) {}

Acquisition::Acquisition(capture::SweepSettings settings, QObject* parent)
    : Acquisition(std::make_unique<capture::Session>(settings), settings.inputs.size() + 1, 0.0, settings.settle_s,
                  parent) {}

Acquisition::Acquisition(capture::ScanSettings settings, QObject* parent)
    : Acquisition(std::make_unique<capture::Session>(settings), settings.inputs.size(), 0.0, -1.0, parent) {}

Acquisition::Acquisition(capture::WriteSettings settings, QObject* parent)
    : Acquisition(std::make_unique<capture::Session>(std::move(settings)), 0, 0.0, -1.0, parent) {}

Acquisition::Acquisition(std::unique_ptr<capture::Session> session, std::size_t width, double rate, double step_s,
                         QObject* parent)
    : QObject(parent), session_(std::move(session)), width_(width), rate_(rate), step_s_(step_s) {
  session_->add(*this);
}

Acquisition::~Acquisition() { session_.reset(); }

void Acquisition::start() {
  running_ = true;
  session_->start();
}

void Acquisition::stop() { session_->stop(); }

void Acquisition::block(const capture::Block& block) {
  const std::lock_guard lock(mutex_);
  if (step_s_ >= 0) {
    // A sweep's sample: the value set, then the inputs, at the time of its own
    // conversion (after the step's write and its settle time), not a step's
    // number times the settle time, which left out the writes and the reads
    // and put every step at 0 s with no settle time.
    for (std::size_t s = 0; s < block.samples; ++s) {
      times_.push_back(block.t[s]);
      counts_.push_back(s < block.set.size() ? block.set[s] : 0);
      for (std::size_t i = 0; i < block.inputs; ++i) counts_.push_back(block.count(s, i));
    }
  } else {
    times_.insert(times_.end(), block.t.begin(), block.t.end());
    counts_.insert(counts_.end(), block.counts.begin(), block.counts.end());
  }
  missed_waiting_ += block.missed;
  no_answer_waiting_ = no_answer_waiting_ || block.no_answer;
  // The moment of time 0 (the first sample, a capture's trigger) by the wall
  // clock: a block comes within milliseconds of its last sample, so now less that
  // sample's time. A triggered capture's run is made when it is armed, which may
  // be long before its trigger.
  if (started_.empty() && !times_.empty()) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const double t = times_.back();
    const auto ms = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 -
                    (std::isfinite(t) ? static_cast<std::int64_t>(std::llround(t * 1000)) : 0);
    started_ = started_at(ms);
  }
}

void Acquisition::ended(const capture::Summary& /*summary*/, const std::exception_ptr& error) {
  QString what;
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = QString::fromUtf8(e.what());
    } catch (...) {
      what = QStringLiteral("the session ended with an unknown error");
    }
  }
  QMetaObject::invokeMethod(
      this,
      [this, what] {
        running_ = false;
        emit finished(what);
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
    if (!started_.empty() && !start_given_) {
      run.set_started(started_);
      start_given_ = true;
    }
  }
  for (std::size_t s = 0; s < times.size(); ++s) {
    // A triggered capture's samples before the trigger have negative times;
    // they come first and in order, as every sample does.
    run.append(times[s], std::span(counts.data() + s * width_, width_));
  }
  return times.size();
}

}  // namespace korva::recorder
