// volt_reader on the virtual board: the log of voltages, typed text, the full log.
#include <QTest>
#include <gtest/gtest.h>

#include "korva/forms/message_box.h"
#include "korva/labs/lab_test.h"
#include "korva/labs/patterns.h"
#include "korva/labs/window_checks.h"
#include "volt_reader/form1.h"

namespace korva::labs::volt_reader {
namespace {

using sim::Input;
using korva::testing::LabTest;

class VoltReader : public LabTest {
 protected:
};
class GermanLocale : public VoltReader {};

TEST_F(VoltReader, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Read V Ch");
  EXPECT_EQ(form.size(), forms::to_pixels({0, 0, 3570, 2985}).size());
  korva::testing::expect_texts_fit(form);
  korva::testing::expect_places(form, {{"Text1", {120, 120, 2055, 2775}},
                             {"Command1", {2280, 2400, 1215, 495}}});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"Command1", "Text1"}));
  EXPECT_EQ(form.Command1.caption(), "Command1");
}

TEST_F(VoltReader, EachClickAppendsOneLineInVolts) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.focusWidget(), form.Command1.widget());
  for (std::uint8_t count : {0, 1, 128, 255}) {
    board().set_input(Input::V, count);
    click(form.Command1);
  }
  // The first entry leaves an empty first line; the text never ends with a break.
  EXPECT_EQ(form.Text1.text(), "\r\n0\r\n0.01953125\r\n2.5\r\n4.98046875");
  EXPECT_EQ(form.Text1.sel_start(), 0);
  EXPECT_EQ(form.Text1.sel_length(), form.Text1.text().size());
}

TEST_F(VoltReader, TextTypedIntoTheLogStays) {
  Form1 form;
  form.show();
  board().set_input(Input::V, 128);
  click(form.Command1);
  QPlainTextEdit* edit = form.Text1.multi_line_widget();
  edit->setFocus();
  edit->moveCursor(QTextCursor::End);
  QTest::keyClicks(edit, " volts, lamp on");
  click(form.Command1);
  EXPECT_EQ(form.Text1.text(), "\r\n2.5 volts, lamp on\r\n2.5");
}

TEST_F(VoltReader, AFullLogKeepsItsTextAndSaysSo) {
  Form1 form;
  board().set_input(Input::V, 255);
  const QString nearly_full(forms::TextBox::kCapacity - 5, u'x');
  form.Text1.set_text(nearly_full);
  forms::BoxWatcher boxes;
  click(form.Command1);  // "\r\n4.98046875" does not fit
  EXPECT_EQ(form.Text1.text(), nearly_full);
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].text, kDataFullMessage);
  EXPECT_EQ(boxes.seen()[0].caption, "volt_reader");
  EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(boxes.seen()[0].buttons, QMessageBox::Ok);
  EXPECT_EQ(boxes.exit_status(), -1);  // the program goes on
  // Once the user has deleted text, the next reading is logged again.
  form.Text1.multi_line_widget()->clear();
  click(form.Command1);
  EXPECT_EQ(form.Text1.text(), "\r\n4.98046875");
  EXPECT_EQ(boxes.seen().size(), 1u);
}

TEST_F(GermanLocale, VoltsTakeTheDecimalComma) {
  ASSERT_EQ(QLocale::system().decimalPoint(), ",");
  Form1 form;
  for (std::uint8_t count : {255, 1}) {
    board().set_input(Input::V, count);
    click(form.Command1);
  }
  EXPECT_EQ(form.Text1.text(), "\r\n4,98046875\r\n0,01953125");
}

}  // namespace
}  // namespace korva::labs::volt_reader
