#include "korva/forms/timer.h"

#include "korva/automation/runtime_error.h"

namespace korva::forms {

Timer::Timer(Container& container, const TimerSpec& design)
    : timer_(new QTimer(container.client())) {
  timer_->setObjectName(design.name);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_, &QTimer::timeout, timer_, [this] { tick_(); });
  set_interval(design.interval);
  set_enabled(design.enabled);
}

void Timer::set_enabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  restart();
}

void Timer::set_interval(std::int64_t ms) {
  if (ms < 0 || ms > kMaxInterval)
    throw automation::RuntimeError(automation::err::InvalidPropertyValue, "Timer");
  interval_ = ms;
  restart();
}

void Timer::restart() {
  timer_->stop();
  if (enabled_ && interval_ > 0) timer_->start(static_cast<int>(interval_));
}

}  // namespace korva::forms
