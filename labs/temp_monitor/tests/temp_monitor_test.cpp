// temp_monitor on the virtual board: its window, the interval toggle with its
// interval rule, the log a tick at a time, and the full log.
#include <gtest/gtest.h>

#include "korva/forms/date_text.h"
#include "korva/forms/message_box.h"
#include "korva/labs/lab_test.h"
#include "korva/labs/patterns.h"
#include "korva/labs/window_checks.h"
#include "temp_monitor/form1.h"

namespace korva::labs::temp_monitor {
namespace {

using sim::Input;

// A fixed clock for the time stamps: 21 December 2024, 14:05:03, then a second on
// at each reading.
class TempMonitor : public korva::testing::LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    forms::set_clock([this] { return stamp_.addSecs(readings_++); });
  }
  void TearDown() override {
    forms::set_clock({});
    LabTest::TearDown();
  }


  QDateTime stamp_{QDate(2024, 12, 21), QTime(14, 5, 3)};
  int readings_ = 0;
};
class GermanLocale : public TempMonitor {};

TEST_F(TempMonitor, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Read Temp Ch");
  EXPECT_EQ(form.size(), forms::to_pixels({0, 0, 3345, 5145}).size());
  korva::testing::expect_texts_fit(form);
  korva::testing::expect_places(form, {{"Frame1", {120, 120, 3135, 4935}},
                             {"cmdStart", {1080, 3720, 1215, 495}},
                             {"txtTemp", {600, 360, 2415, 3255}},
                             {"txtInterval", {1320, 4440, 1695, 315}},
                             {"pgbTemp", {120, 360, 375, 4455}},
                             {"Label1", {600, 4320, 555, 450}}});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"txtInterval", "txtTemp", "cmdStart"}));
  EXPECT_EQ(form.Frame1.caption(), "Temperature Data");
  EXPECT_EQ(form.Label1.caption(), "Interval  (sec)");
  EXPECT_EQ(form.txtInterval.text(), "1");
  EXPECT_EQ(form.txtTemp.text(), "");
  EXPECT_EQ(form.cmdStart.caption(), "&Start");
  EXPECT_EQ(form.pgbTemp.orientation(), forms::Orientation::Vertical);
  EXPECT_EQ(form.pgbTemp.fill(), forms::FillStyle::Continuous);
  EXPECT_EQ(form.pgbTemp.max(), 255.0f);
  EXPECT_FALSE(form.tmrRead.enabled());
  EXPECT_EQ(form.tmrRead.interval(), 1000);
}

TEST_F(TempMonitor, TheClickSetsTheTypedIntervalThenToggles) {
  struct Case {
    const char* text;
    int ms;
  };
  const Case cases[] = {{"2.5", 2500},   {"1,5", 1000},   {"10 s", 10000}, {"2.5e1", 25000},
                        {"&H10", 16000}, {"abc", 0},      {"", 0},         {"0.5", 500},
                        {"0.0625", 62},  {"0.1875", 188}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Form1 form;
    form.txtInterval.set_text(c.text);
    const std::uint64_t before = board().transactions();
    click(form.cmdStart);
    EXPECT_EQ(form.tmrRead.interval(), c.ms) << c.text;
    EXPECT_TRUE(form.tmrRead.enabled()) << c.text;
    EXPECT_EQ(form.cmdStart.caption(), "&Stop");
    EXPECT_EQ(form.tmrRead.timer()->isActive(), c.ms != 0) << "0 ms never fires";
    EXPECT_EQ(board().transactions(), before) << "the click takes no reading";
  }
}

TEST_F(TempMonitor, ChangingTheBoxWhileRunningWaitsForTheNextClick) {
  Form1 form;
  click(form.cmdStart);
  form.txtInterval.set_text("5");
  form.tmrRead.tick();
  EXPECT_EQ(form.tmrRead.interval(), 1000);
  click(form.cmdStart);  // the stopping click applies it too
  EXPECT_EQ(form.tmrRead.interval(), 5000);
  EXPECT_FALSE(form.tmrRead.enabled());
  EXPECT_EQ(form.cmdStart.caption(), "&Start");
}

// A refused interval is told at a click that would start the timer, and changes
// nothing; a click that stops it stops it, telling nothing, and the next start
// tells the interval and does not start.
TEST_F(TempMonitor, ARefusedIntervalIsToldAtStartAndNeverKeepsTheTimerRunning) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {Case{"-1", "Run-time error '380':\n\nInvalid property value\n\n"},
                        Case{"3e6", "Run-time error '6':\n\nOverflow\n\n"}}) {
    for (const bool running : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.text << (running ? ", running" : ", stopped"));
      Form1 form;
      if (running) click(form.cmdStart);
      form.txtInterval.set_text(c.text);
      forms::BoxWatcher boxes;
      click(form.cmdStart);
      if (running) {
        EXPECT_TRUE(boxes.seen().empty()) << "stopping tells nothing";
        EXPECT_FALSE(form.tmrRead.enabled());
        EXPECT_FALSE(form.tmrRead.timer()->isActive());
        EXPECT_EQ(form.cmdStart.caption(), "&Start");
        click(form.cmdStart);  // the next start tells it
      }
      ASSERT_EQ(boxes.seen().size(), 1u) << c.text;
      const auto& box = boxes.seen()[0];
      EXPECT_FALSE(box.unhandled_error);
      EXPECT_EQ(boxes.exit_status(), -1) << "the program goes on";
      EXPECT_TRUE(box.text.startsWith(c.error)) << box.text.toStdString();
      EXPECT_TRUE(box.text.contains(QString("\"%1\"").arg(c.text)));
      EXPECT_EQ(box.caption, "temp_monitor");
      EXPECT_FALSE(form.tmrRead.enabled());
      EXPECT_EQ(form.tmrRead.interval(), 1000);
      EXPECT_EQ(form.cmdStart.caption(), "&Start");
    }
  }
}

TEST_F(TempMonitor, EachTickAppendsOneTimeStampedReadingAndMovesTheBar) {
  Form1 form;
  click(form.cmdStart);
  board().set_input(Input::Temp, 87);
  form.tmrRead.tick();
  EXPECT_EQ(form.txtTemp.text(), "\r\n21 Dec 2024 14:05:03 = 87");
  EXPECT_EQ(form.pgbTemp.value(), 87.0f);

  board().set_input(Input::Temp, 0);
  form.tmrRead.tick();
  EXPECT_EQ(form.txtTemp.text(), "\r\n21 Dec 2024 14:05:03 = 87\r\n21 Dec 2024 14:05:04 = 0");
  EXPECT_EQ(form.pgbTemp.step(), 0) << "empty at 0";
  EXPECT_EQ(form.txtTemp.sel_length(), form.txtTemp.text().size());

  board().set_input(Input::Temp, 255);
  form.tmrRead.tick();
  EXPECT_TRUE(form.txtTemp.text().endsWith("\r\n21 Dec 2024 14:05:05 = 255"));
  EXPECT_EQ(form.pgbTemp.step(), forms::ProgressBar::kSteps) << "full at 255";
}

TEST_F(TempMonitor, ALogSurvivesStopAndStartAndKeepsWhatWasTyped) {
  Form1 form;
  form.txtTemp.set_text("run 1");
  click(form.cmdStart);
  form.tmrRead.tick();
  click(form.cmdStart);
  click(form.cmdStart);
  form.tmrRead.tick();
  EXPECT_EQ(form.txtTemp.text().count("\r\n"), 2);
  EXPECT_TRUE(form.txtTemp.text().startsWith("run 1\r\n"));
}

TEST_F(GermanLocale, TheTimeStampFollowsTheRegionalSettings) {
  Form1 form;
  board().set_input(Input::Temp, 87);
  form.tmrRead.tick();
  EXPECT_EQ(form.txtTemp.text(), "\r\n21.12.2024 14:05:03 = 87");
}

// The recovery that temp_logger_files has: the timer stops, the button shows the
// start caption, the box says so, the log keeps its text.
TEST_F(TempMonitor, AFullLogStopsTheTimerAndKeepsTheLog) {
  Form1 form;
  const QString full(forms::TextBox::kCapacity - 10, u'x');
  form.txtTemp.set_text(full);
  click(form.cmdStart);
  forms::BoxWatcher boxes;
  form.tmrRead.tick();
  EXPECT_FALSE(form.tmrRead.enabled());
  EXPECT_EQ(form.cmdStart.caption(), "&Start");
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].text, kDataFullMessage);
  EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(boxes.exit_status(), -1);
  EXPECT_EQ(form.txtTemp.text(), full);
}

}  // namespace
}  // namespace korva::labs::temp_monitor
