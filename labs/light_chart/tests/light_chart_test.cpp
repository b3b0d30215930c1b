// light_chart on the real board control and the virtual board: the shifting
// history, stop and start, and the end through the unhandled-error box (its load
// settings: labs/shared/chart/tests).
#include "light_chart/form1.h"

#include <QLineSeries>
#include <numeric>

#include "korva/labs/chart/chart_test.h"

namespace {

using korva::labs::light_chart::Form1;
class LightChart : public korva::testing::LightChartTest {};

TEST_F(LightChart, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  korva::testing::expect_chart_window(form, {4320, 4920, 975, 375});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"Command1", "Text1"}));
}

// Readings 201, 202, ... after k ticks: the oldest leftmost, the newest in row 10.
TEST_F(LightChart, EachTickShiftsLeftAndAddsTheReadingAtTheRight) {
  struct Case {
    int ticks;
    std::vector<QString> rows;
  };
  const std::vector<Case> cases = {
      {1, zeros_then(9, {201})},
      {3, zeros_then(7, {201, 202, 203})},
      {10, zeros_then(0, {201, 202, 203, 204, 205, 206, 207, 208, 209, 210})},
      {11, zeros_then(0, {202, 203, 204, 205, 206, 207, 208, 209, 210, 211})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    Form1 form;
    click(form.Command1);
    for (int k = 1; k <= c.ticks; ++k) tick(form, static_cast<std::uint8_t>(200 + k));
    EXPECT_EQ(rows(form.MSChart1), c.rows);
    EXPECT_EQ(form.Text1.text(), QString::number(200 + c.ticks));
    EXPECT_EQ(form.ProgressBar1.value(), 200.0f + c.ticks);
  }
}

TEST_F(LightChart, StopAndStartKeepTheHistory) {
  Form1 form;
  click(form.Command1);
  tick(form, 201);
  tick(form, 202);
  click(form.Command1);
  EXPECT_FALSE(form.Timer1.enabled());
  EXPECT_EQ(rows(form.MSChart1), zeros_then(8, {201, 202}));
  EXPECT_EQ(form.Text1.text(), "202");

  click(form.Command1);
  EXPECT_TRUE(form.Timer1.enabled());
  tick(form, 203);
  EXPECT_EQ(rows(form.MSChart1), zeros_then(7, {201, 202, 203}));
}

// Below the scale's minimum the reading is kept but drawn on the plot's floor, and
// the bar (200 to 255) stays empty; 255 reaches the top of both.
TEST_F(LightChart, ReadingsOffTheScaleAreKeptAndDrawnAtItsEdge) {
  Form1 form;
  click(form.Command1);
  tick(form, 90);
  EXPECT_EQ(form.MSChart1.cell(10, 1), "90");
  EXPECT_EQ(form.MSChart1.qt_series(1).at(9).y(), 175.0);
  EXPECT_EQ(form.Text1.text(), "90");
  EXPECT_EQ(form.ProgressBar1.step(), 0);

  tick(form, 255);
  EXPECT_EQ(form.MSChart1.qt_series(1).at(9).y(), 255.0);
  EXPECT_EQ(form.MSChart1.qt_series(1).at(8).y(), 175.0);
  EXPECT_EQ(form.ProgressBar1.step(), korva::forms::ProgressBar::kSteps);
}

// A cell whose text does not read as a 16-bit integer stops the tick at the shift
// and ends the program through the unhandled-error box.
TEST_F(LightChart, ACellThatIsNotANumberEndsTheProgram) {
  struct Case {
    const char* text;
    int number;
    const char* description;
  };
  const Case cases[] = {
      {"dark", 13, "Type mismatch"},
      {"", 13, "Type mismatch"},
      {"40000", 6, "Overflow"},
      {"-32769", 6, "Overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Form1 form;
    click(form.Command1);
    form.MSChart1.set_row(5);
    form.MSChart1.set_data(QString::fromUtf8(c.text));
    tick(form, 222);
    // The program is ending: no later tick runs.
    tick(form, 223);

    // The reading was shown but never reached the chart; the bad cell stays.
    EXPECT_EQ(form.Text1.text(), "222");
    EXPECT_EQ(form.MSChart1.cell(10, 1), "0");
    EXPECT_EQ(form.MSChart1.cell(5, 1), QString::fromUtf8(c.text));
    const Ending ending = take_boxes();
    ASSERT_EQ(ending.boxes.size(), 1u);
    EXPECT_TRUE(ending.boxes[0].unhandled_error);
    EXPECT_EQ(ending.boxes[0].text,
              QStringLiteral("Run-time error '%1':\n\n%2").arg(c.number).arg(c.description));
    EXPECT_EQ(ending.exit_status, 1);
  }
}

}  // namespace
