// Timer: interval limits, enabling, ticks.
#include <gtest/gtest.h>

#include "korva/automation/runtime_error.h"
#include "korva/forms/form.h"
#include "korva/forms/timer.h"

namespace korva::forms {
namespace {

struct TimerForm : Form {
  TimerForm() : Form({.caption = "Timer", .width = 1500, .height = 1500}) {}
  Timer Timer1{*this, {.name = "Timer1", .interval = 100}};
};

TEST(Timer, IntervalOutsideTheRangeRaises380AndKeepsTheOldOne) {
  struct Case {
    std::int64_t ms;
    bool valid;
  };
  const Case cases[] = {{-1, false}, {0, true}, {1, true}, {60000, true},
                        {Timer::kMaxInterval, true}, {Timer::kMaxInterval + 1, false},
                        {std::int64_t{1} << 40, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "interval " << c.ms);
    TimerForm form;
    if (c.valid) {
      form.Timer1.set_interval(c.ms);
      EXPECT_EQ(form.Timer1.interval(), c.ms);
      continue;
    }
    try {
      form.Timer1.set_interval(c.ms);
      ADD_FAILURE() << "no error for " << c.ms;
    } catch (const automation::RuntimeError& e) {
      EXPECT_EQ(e.number(), 380);
    }
    EXPECT_EQ(form.Timer1.interval(), 100);
  }
}

TEST(Timer, RunsOnlyWhileEnabledWithAnInterval) {
  TimerForm form;
  QTimer* t = form.Timer1.timer();
  EXPECT_FALSE(form.Timer1.enabled());
  EXPECT_FALSE(t->isActive());
  form.Timer1.set_enabled(true);
  EXPECT_TRUE(t->isActive());
  EXPECT_EQ(t->interval(), 100);
  form.Timer1.set_interval(0);  // an interval of 0 never fires
  EXPECT_TRUE(form.Timer1.enabled());
  EXPECT_FALSE(t->isActive());
  form.Timer1.set_interval(Timer::kMaxInterval);
  EXPECT_TRUE(t->isActive());
  EXPECT_EQ(t->interval(), Timer::kMaxInterval);
  form.Timer1.set_enabled(false);
  EXPECT_FALSE(t->isActive());
}

TEST(Timer, TimeoutRaisesTheTick) {
  TimerForm form;
  int ticks = 0;
  form.Timer1.on_tick([&] { ++ticks; });
  form.Timer1.tick();
  // The real timer's timeout reaches the same handler.
  ASSERT_TRUE(QMetaObject::invokeMethod(form.Timer1.timer(), "timeout", Qt::DirectConnection));
  EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace korva::forms
