// board_test on the virtual board: four separate readings, typed text overwritten,
// and the whole program ending on a control error.
#include <QTest>
#include <gtest/gtest.h>

#include "board_test/form1.h"
#include "korva/forms/message_box.h"
#include "korva/labs/lab_test.h"
#include "korva/labs/window_checks.h"

namespace korva::labs::board_test {
namespace {

using sim::Input;
using korva::testing::LabTest;

class BoardTest : public LabTest {};

TEST_F(BoardTest, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Test Korvalab");
  EXPECT_EQ(form.size(), forms::to_pixels({0, 0, 2520, 3195}).size());
  korva::testing::expect_texts_fit(form);
  korva::testing::expect_places(form, {{"Text1", {1200, 360, 855, 375}},
                             {"Command1", {1080, 2400, 1095, 495}},
                             {"Text2", {1200, 840, 855, 375}},
                             {"Text3", {1200, 1320, 855, 375}},
                             {"Text4", {1200, 1800, 855, 375}}});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"Text1", "Command1", "Text2", "Text3", "Text4"}));
  EXPECT_EQ(form.Command1.caption(), "Command1");
  for (const forms::TextBox* box : {&form.Text1, &form.Text2, &form.Text3, &form.Text4})
    EXPECT_EQ(box->text(), "0");
}

TEST_F(BoardTest, ShowsTheFourInputsSetOnTheBoard) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.focusWidget(), form.Text1.widget());
  struct Case {
    std::uint8_t temp, light, r, v;
  };
  for (const Case& c : {Case{17, 200, 0, 255}, Case{255, 0, 128, 1}}) {
    SCOPED_TRACE(::testing::Message() << "temperature " << int{c.temp});
    board().set_input(Input::Temp, c.temp);
    board().set_input(Input::Light, c.light);
    board().set_input(Input::R, c.r);
    board().set_input(Input::V, c.v);
    click(form.Command1);
    EXPECT_EQ(form.Text1.text(), QString::number(c.temp));
    EXPECT_EQ(form.Text2.text(), QString::number(c.light));
    EXPECT_EQ(form.Text3.text(), QString::number(c.r));
    EXPECT_EQ(form.Text4.text(), QString::number(c.v));
  }
}

TEST_F(BoardTest, AClickOverwritesWhatTheUserTyped) {
  Form1 form;
  form.show();
  board().set_input(Input::Temp, 42);
  form.Text1.line_widget()->selectAll();
  QTest::keyClicks(form.Text1.widget(), "typed");
  EXPECT_EQ(form.Text1.text(), "typed");
  click(form.Command1);
  EXPECT_EQ(form.Text1.text(), "42");
}

TEST_F(BoardTest, LabelsEndWhereTheBoxesBegin) {
  Form1 form;
  for (const forms::Label* label : {&form.Label1, &form.Label2, &form.Label3, &form.Label4})
    EXPECT_EQ(label->widget()->geometry().right() + 1, forms::twips_to_pixels_x(975))
        << label->caption().toStdString();
  EXPECT_EQ(form.Label3.widget()->y(), form.Text4.widget()->y());  // "V Ch" beside Ch_V
  EXPECT_EQ(form.Label4.widget()->y(), form.Text3.widget()->y());  // "R Ch" beside Ch_R
}

TEST_F(BoardTest, ADriverThatCannotBeFoundEndsTheClickAtTheFirstRead) {
  korva::testing::register_control_without_driver();
  Form1 form;
  form.Text2.set_text("old");
  forms::BoxWatcher boxes;
  click(form.Command1);
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_TRUE(boxes.seen()[0].unhandled_error);
  EXPECT_TRUE(boxes.seen()[0].text.startsWith("Run-time error '53':\n\n"));
  EXPECT_EQ(boxes.exit_status(), 1);
  EXPECT_EQ(form.Text1.text(), "0");
  EXPECT_EQ(form.Text2.text(), "old");
}

TEST_F(BoardTest, TheProgramEndsWithStatus1AfterTheErrorBox) {
  korva::testing::register_control_without_driver();
  const korva::testing::ProgramRun run = korva::testing::run_program(KORVA_PROGRAM, {"KORVA_TEST_CLICK=Command1"});
  ASSERT_FALSE(run.crashed) << run.standard_error.toStdString();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(run.standard_error.contains("board_test: Run-time error '53': File not found"))
      << run.standard_error.toStdString();
  EXPECT_TRUE(run.standard_error.contains("libKorva_i2c.so")) << run.standard_error.toStdString();
}

}  // namespace
}  // namespace korva::labs::board_test
