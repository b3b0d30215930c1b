// Timer: raises its tick every Interval milliseconds while Enabled. Not shown.
#pragma once

#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "korva/forms/form.h"
#include "korva/forms/handler.h"

namespace korva::forms {

struct TimerSpec {
  QString name;
  std::int64_t interval = 0;  // ms
  bool enabled = false;
};

// An interval of 0 never fires, even while enabled. A tick that falls due while a
// handler runs comes once, late, and ticks never pile up. Setting the interval of a
// running timer starts a full interval again, as does switching it on.
class Timer {
 public:
  // The largest interval: the full range of a 32-bit signed count of milliseconds.
  static constexpr std::int64_t kMaxInterval = 2147483647;

  Timer(Container& container, const TimerSpec& design);
  Q_DISABLE_COPY_MOVE(Timer)

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);

  std::int64_t interval() const { return interval_; }
  // Raises run-time error 380 for a negative interval or one above kMaxInterval;
  // the timer then keeps its interval.
  void set_interval(std::int64_t ms);

  void on_tick(std::function<void()> handler) { tick_.set(std::move(handler)); }
  // Delivers one tick now, as the timer does when the interval runs out.
  void tick() const { tick_(); }

  QTimer* timer() const { return timer_; }

 private:
  void restart();

  QTimer* timer_;
  Handler tick_;
  bool enabled_ = false;
  std::int64_t interval_ = 0;
};

}  // namespace korva::forms
