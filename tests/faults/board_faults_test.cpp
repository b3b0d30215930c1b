// Faults of the board itself, end to end: a lab program's ticks and the board
// control on the virtual board with a converter unplugged or SDA held low. The
// program goes on, shows what the bus gives and picks up the true reading as soon
// as the fault is gone.
#include <QTest>
#include <gtest/gtest.h>

#include "korva/automation/create.h"
#include "korva/control/korva_members.h"
#include "korva/forms/message_box.h"
#include "korva/labs/lab_test.h"
#include "light_meter/form1.h"

namespace korva::faults {
namespace {

namespace ka = korva::automation;
namespace dispid = korva::control::dispid;
using labs::light_meter::Form1;
using sim::Input;

class BoardFaults : public korva::testing::LabTest {
 protected:
  // light_meter, started, with no box expected.
  void start(Form1& form) { QTest::mouseClick(form.Command1.widget(), Qt::LeftButton); }

  bool online() {
    ka::ControlHandle k = ka::create_control(control::kProgId);
    k->init_properties();
    return ka::to_boolean(k->get(dispid::Online));
  }
};

TEST_F(BoardFaults, AnAbsentConverterReadsFullScaleUntilItIsBack) {
  board().set_input(Input::Light, 42);
  Form1 form;
  start(form);
  forms::BoxWatcher boxes;

  // Nobody drives SDA: every bit of the byte reads high.
  board().set_absent(0, true);
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), "255");
  EXPECT_EQ(form.ProgressBar1.value(), 255.0f);
  EXPECT_TRUE(form.Timer1.enabled());

  board().set_absent(0, false);
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), "42");
  EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(BoardFaults, OnlineIsFalseOnlyWhenNeitherConverterAnswers) {
  struct Case {
    bool absent0, absent1, online;
  };
  for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{false, true, true},
                       Case{true, true, false}}) {
    board().set_absent(0, c.absent0);
    board().set_absent(1, c.absent1);
    EXPECT_EQ(online(), c.online) << c.absent0 << c.absent1;
  }
}

TEST_F(BoardFaults, SdaHeldLowReadsZeroAndLooksOnline) {
  board().set_input(Input::Light, 42);
  Form1 form;
  start(form);
  forms::BoxWatcher boxes;

  // A line stuck low looks like an acknowledge at every ninth clock and a 0 at
  // every other: the reading is 0 and the board seems present.
  board().set_sda_held_low(true);
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), "0");
  EXPECT_EQ(form.ProgressBar1.value(), 0.0f);
  EXPECT_TRUE(online());

  board().set_sda_held_low(false);
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), "42");
  EXPECT_TRUE(boxes.seen().empty());
}

}  // namespace
}  // namespace korva::faults
