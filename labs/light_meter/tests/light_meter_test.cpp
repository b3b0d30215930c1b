// light_meter on the virtual board: the toggle, a reading per tick on the box and
// the bar, and an error at a tick.
#include <QTest>
#include <gtest/gtest.h>

#include "korva/forms/message_box.h"
#include "korva/labs/lab_test.h"
#include "korva/labs/window_checks.h"
#include "korva/testing/environment.h"
#include "light_meter/form1.h"

namespace korva::labs::light_meter {
namespace {

using sim::Input;
using korva::testing::LabTest;

class LightMeter : public LabTest {
 protected:
};

TEST_F(LightMeter, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Light Ch");
  EXPECT_EQ(form.size(), forms::to_pixels({0, 0, 2235, 4485}).size());
  korva::testing::expect_texts_fit(form);
  korva::testing::expect_places(form, {{"Command1", {720, 3960, 975, 375}},
                             {"Text1", {720, 2880, 975, 375}},
                             {"ProgressBar1", {120, 120, 375, 4215}}});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"Text1", "Command1"}));
  EXPECT_EQ(form.ProgressBar1.orientation(), forms::Orientation::Vertical);
  EXPECT_EQ(form.ProgressBar1.fill(), forms::FillStyle::Continuous);
}

TEST_F(LightMeter, ToggleShowsTheNextActionAndTakesNoReading) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.focusWidget(), form.Text1.widget());
  EXPECT_EQ(form.Command1.caption(), "&Start");
  board().set_input(Input::Light, 99);
  const std::uint64_t before = board().transactions();
  click(form.Command1);
  EXPECT_EQ(form.Command1.caption(), "&Stop");
  EXPECT_TRUE(form.Timer1.enabled());
  EXPECT_TRUE(form.Timer1.timer()->isActive());
  EXPECT_EQ(form.Timer1.timer()->interval(), 100);
  click(form.Command1);
  EXPECT_EQ(form.Command1.caption(), "&Start");
  EXPECT_FALSE(form.Timer1.timer()->isActive());
  EXPECT_EQ(board().transactions(), before);
  EXPECT_EQ(form.Text1.text(), "");
  EXPECT_EQ(form.ProgressBar1.value(), 0.0f);
}

TEST_F(LightMeter, EachTickShowsTheCountOnTheBoxAndTheBar) {
  Form1 form;
  click(form.Command1);
  struct Case {
    std::uint8_t count;
    int step;
  };
  for (const Case& c : {Case{255, forms::ProgressBar::kSteps}, Case{0, 0}, Case{51, 2000}}) {
    SCOPED_TRACE(int{c.count});
    board().set_input(Input::Light, c.count);
    form.Timer1.tick();
    EXPECT_EQ(form.Text1.text(), QString::number(c.count));
    EXPECT_EQ(form.ProgressBar1.value(), static_cast<float>(c.count));
    EXPECT_EQ(form.ProgressBar1.step(), c.step);
  }
}

TEST_F(LightMeter, TypedTextIsOverwrittenAtTheNextTick) {
  Form1 form;
  form.show();
  QTest::keyClicks(form.Text1.widget(), "typed");
  board().set_input(Input::Light, 7);
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), "7");
}

TEST_F(LightMeter, AFailingReadEndsTheTickBeforeAnythingIsShown) {
  korva::testing::register_control_without_driver();
  Form1 form;
  click(form.Command1);
  forms::BoxWatcher boxes;
  form.Timer1.tick();
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_TRUE(boxes.seen()[0].text.startsWith("Run-time error '53':"));
  EXPECT_EQ(boxes.seen()[0].caption, QCoreApplication::applicationName());
  EXPECT_EQ(boxes.exit_status(), 1);
  EXPECT_EQ(form.Text1.text(), "");
  EXPECT_EQ(form.ProgressBar1.value(), 0.0f);
  form.Timer1.tick();  // the program is ending: no second box
  EXPECT_EQ(boxes.seen().size(), 1u);
}

TEST(LightMeterStart, AControlThatIsNotRegisteredEndsTheProgramWithStatus1) {
  korva::testing::isolate();  // an empty registry
  const korva::testing::ProgramRun run = korva::testing::run_program(KORVA_PROGRAM);
  ASSERT_FALSE(run.crashed) << run.standard_error.toStdString();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(run.standard_error.contains(
      "light_meter: Run-time error '429': ActiveX component can't create object"))
      << run.standard_error.toStdString();
}

}  // namespace
}  // namespace korva::labs::light_meter
