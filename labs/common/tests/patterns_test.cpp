// The shared rules: number to text, volts, log append, toggle, the full-log box and
// stop.
#include <QLocale>
#include <gtest/gtest.h>

#include "korva/automation/runtime_error.h"
#include "korva/forms/message_box.h"
#include "korva/labs/patterns.h"

namespace korva::labs {
namespace {

TEST(NumberText, CountsAndDoubles) {
  ASSERT_EQ(QLocale::system().decimalPoint(), ".");
  EXPECT_EQ(number_text(std::uint8_t{0}), "0");
  EXPECT_EQ(number_text(std::uint8_t{255}), "255");
  EXPECT_EQ(number_text(std::int16_t{-32768}), "-32768");
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1 / 51.2, "0.01953125"},
      {128 / 51.2, "2.5"},
      {255 / 51.2, "4.98046875"},
      {1000.0 / 255, "3.92156862745098"},  // rounded to 15 significant digits
      {2.0 / 3, "0.666666666666667"},
      {255000.0, "255000"},
      {84333.33333333333, "84333.3333333333"},
      {-1.5, "-1.5"},
      {1e20, "1E+20"},
      {1e-5, "1E-05"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(Volts, AtFiftyOnePointTwoCountsPerVolt) {
  EXPECT_EQ(volts(0), 0.0);
  EXPECT_EQ(volts(1), 0.01953125);
  EXPECT_EQ(volts(128), 2.5);
  EXPECT_EQ(volts(255), 4.98046875);
}

struct LogForm : forms::Form {
  LogForm() : Form({.caption = "Log", .width = 3570, .height = 3030}) {}
  forms::Timer Timer1{*this, {.name = "Timer1", .interval = 60000}};
  forms::TextBox Text1{*this, {.name = "Text1", .place = {120, 120, 2055, 2775}, .tab = 1,
                               .multi_line = true, .scroll_bars = forms::ScrollBars::Vertical}};
  forms::CommandButton Command1{*this, {.name = "Command1", .caption = "Command1",
                                        .place = {2280, 2400, 1215, 495}, .tab = 0}};
};

TEST(AppendLog, BreakGoesBeforeEachEntryAndTheWholeTextIsSelected) {
  LogForm form;
  append_log(form.Text1, "2.5");
  EXPECT_EQ(form.Text1.text(), "\r\n2.5");
  append_log(form.Text1, "0");
  EXPECT_EQ(form.Text1.text(), "\r\n2.5\r\n0");
  EXPECT_EQ(form.Text1.sel_start(), 0);
  EXPECT_EQ(form.Text1.sel_length(), 8);
}

TEST(AppendLog, AFullBoxRaises7OrDropsTheEntryAndKeepsItsText) {
  LogForm form;
  const QString full(forms::TextBox::kCapacity - 3, u'1');
  form.Text1.set_text(full);
  EXPECT_TRUE(append_log_unless_full(form.Text1, "1"));  // exactly at the capacity
  EXPECT_EQ(form.Text1.text().size(), forms::TextBox::kCapacity);
  try {
    append_log(form.Text1, "2");
    ADD_FAILURE() << "no error when full";
  } catch (const automation::RuntimeError& e) {
    EXPECT_EQ(e.number(), 7);
  }
  EXPECT_FALSE(append_log_unless_full(form.Text1, "2"));
  EXPECT_EQ(form.Text1.text(), full + "\r\n1");
}

TEST(Toggle, CaptionNamesTheNextClickAndNoTickComesAtTheClick) {
  LogForm form;
  int ticks = 0;
  form.Timer1.on_tick([&] { ++ticks; });
  toggle_timer(form.Timer1, form.Command1);
  EXPECT_TRUE(form.Timer1.enabled());
  EXPECT_TRUE(form.Timer1.timer()->isActive());
  EXPECT_EQ(form.Command1.caption(), "&Stop");
  toggle_timer(form.Timer1, form.Command1);
  EXPECT_FALSE(form.Timer1.enabled());
  EXPECT_EQ(form.Command1.caption(), "&Start");
  toggle_timer(form.Timer1, form.Command1, {.start = "Start Timer", .stop = "Stop Timer"});
  EXPECT_EQ(form.Command1.caption(), "Stop Timer");
  EXPECT_EQ(ticks, 0);
}

TEST(TellLogFull, OkOnlyNoIconProgramTitle) {
  forms::BoxWatcher watcher;
  tell_log_full("volt_logger");
  ASSERT_EQ(watcher.seen().size(), 1u);
  EXPECT_EQ(watcher.seen()[0].caption, "volt_logger");
  EXPECT_EQ(watcher.seen()[0].text, "Data Full. Please save data and delete data in textbox.");
  EXPECT_EQ(watcher.seen()[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(watcher.seen()[0].buttons, QMessageBox::Ok);
}

// A running timer stops with the start caption; a stopped one is left alone, so the
// stop never starts a timer. The box comes either way.
TEST(FullLogStop, StopsARunningTimerThenTellsTheLogIsFull) {
  struct Case {
    bool running;
    ToggleCaptions captions;
    const char* caption_after;
  };
  const Case cases[] = {{true, {}, "&Start"},
                        {true, {.start = "Start Timer", .stop = "Stop Timer"}, "Start Timer"},
                        {false, {}, "Command1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption_after);
    LogForm form;
    if (c.running) toggle_timer(form.Timer1, form.Command1, c.captions);
    forms::BoxWatcher watcher;
    stop_for_full_log(form.Timer1, form.Command1, "temp_logger", c.captions);
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_EQ(form.Command1.caption(), c.caption_after);
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_EQ(watcher.seen()[0].text, kDataFullMessage);
    EXPECT_EQ(watcher.seen()[0].caption, "temp_logger");
  }
}

// Registered to run under LC_ALL=de_DE.UTF-8.
TEST(GermanLocale, DoublesTakeTheDecimalComma) {
  ASSERT_EQ(QLocale::system().decimalPoint(), ",");
  EXPECT_EQ(number_text(255 / 51.2), "4,98046875");
  EXPECT_EQ(number_text(1000.0 / 255), "3,92156862745098");
  EXPECT_EQ(number_text(255000.0), "255000");  // no group separator
  EXPECT_EQ(number_text(std::int16_t{1000}), "1000");
}

}  // namespace
}  // namespace korva::labs
