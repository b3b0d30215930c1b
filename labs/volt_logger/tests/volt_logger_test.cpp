// volt_logger on the virtual board: the start/stop button, a voltage per tick, the
// full log that stops the logging.
#include <QTest>
#include <gtest/gtest.h>

#include "korva/forms/message_box.h"
#include "korva/labs/lab_test.h"
#include "korva/labs/patterns.h"
#include "korva/labs/window_checks.h"
#include "volt_logger/form1.h"

namespace korva::labs::volt_logger {
namespace {

using sim::Input;
using korva::testing::LabTest;

class VoltLogger : public LabTest {
 protected:
};
class GermanLocale : public VoltLogger {};

TEST_F(VoltLogger, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Read V Ch");
  EXPECT_EQ(form.size(), forms::to_pixels({0, 0, 3570, 3030}).size());
  korva::testing::expect_texts_fit(form);
  korva::testing::expect_places(form, {{"Text1", {120, 120, 2055, 2775}},
                             {"Command1", {2280, 2400, 1215, 495}}});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"Command1", "Text1"}));
}

TEST_F(VoltLogger, ButtonStartsAndStopsTheMinuteTimerWithoutAReading) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.Command1.caption(), "Command1");
  EXPECT_FALSE(form.Timer1.timer()->isActive());
  const std::uint64_t before = board().transactions();
  click(form.Command1);
  EXPECT_EQ(form.Command1.caption(), "&Stop");
  EXPECT_TRUE(form.Timer1.timer()->isActive());
  EXPECT_EQ(form.Timer1.timer()->interval(), 60000);
  click(form.Command1);
  EXPECT_EQ(form.Command1.caption(), "&Start");
  EXPECT_FALSE(form.Timer1.timer()->isActive());
  EXPECT_EQ(board().transactions(), before);
  EXPECT_EQ(form.Text1.text(), "");
}

TEST_F(VoltLogger, EachTickAppendsOneLineInVolts) {
  Form1 form;
  click(form.Command1);
  for (std::uint8_t count : {0, 1, 128, 255}) {
    board().set_input(Input::V, count);
    form.Timer1.tick();
  }
  EXPECT_EQ(form.Text1.text(), "\r\n0\r\n0.01953125\r\n2.5\r\n4.98046875");
  EXPECT_EQ(form.Text1.sel_length(), form.Text1.text().size());
}

TEST_F(VoltLogger, TextTypedIntoTheLogStays) {
  Form1 form;
  form.show();
  form.Text1.multi_line_widget()->setFocus();
  QTest::keyClicks(form.Text1.multi_line_widget(), "run 1");
  board().set_input(Input::V, 128);
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), "run 1\r\n2.5");
}

TEST_F(VoltLogger, AFullLogStopsTheLoggingAndSaysSo) {
  Form1 form;
  click(form.Command1);
  board().set_input(Input::V, 1);
  const QString nearly_full(forms::TextBox::kCapacity - 5, u'x');
  form.Text1.set_text(nearly_full);
  forms::BoxWatcher boxes;
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), nearly_full);
  EXPECT_FALSE(form.Timer1.enabled());
  EXPECT_FALSE(form.Timer1.timer()->isActive());
  EXPECT_EQ(form.Command1.caption(), "&Start");
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].text, kDataFullMessage);
  EXPECT_EQ(boxes.seen()[0].caption, "volt_logger");
  EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(boxes.seen()[0].buttons, QMessageBox::Ok);
  EXPECT_EQ(boxes.exit_status(), -1);
  // The next Start logs again once there is room.
  form.Text1.set_text("");
  click(form.Command1);
  EXPECT_EQ(form.Command1.caption(), "&Stop");
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), "\r\n0.01953125");
}

TEST_F(GermanLocale, VoltsTakeTheDecimalComma) {
  ASSERT_EQ(QLocale::system().decimalPoint(), ",");
  Form1 form;
  board().set_input(Input::V, 255);
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), "\r\n4,98046875");
}

}  // namespace
}  // namespace korva::labs::volt_logger
