// light_chart_ring on the real board control and the virtual board: the ring's
// series after each tick, stop and start (its load settings: labs/shared/chart/tests).
#include "light_chart_ring/form1.h"

#include <QLineSeries>

#include "korva/labs/chart/chart_test.h"

namespace {

using korva::labs::light_chart_ring::Form1;
class LightChartRing : public korva::testing::LightChartTest {};

TEST_F(LightChartRing, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  korva::testing::expect_chart_window(form, {4320, 4920, 975, 375});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"Command1", "Text1"}));
}

// Readings 201, 202, ...: after k ticks the series is 10 - k zeros, then the
// readings in the order they were taken; after 11 the first has left.
TEST_F(LightChartRing, TheSeriesRunsFromTheOldestReadingToTheNewest) {
  struct Case {
    int ticks;
    std::vector<QString> rows;
  };
  const std::vector<Case> cases = {
      {1, zeros_then(9, {201})},
      {4, zeros_then(6, {201, 202, 203, 204})},
      {9, zeros_then(1, {201, 202, 203, 204, 205, 206, 207, 208, 209})},
      {10, zeros_then(0, {201, 202, 203, 204, 205, 206, 207, 208, 209, 210})},
      {11, zeros_then(0, {202, 203, 204, 205, 206, 207, 208, 209, 210, 211})},
      {23, zeros_then(0, {214, 215, 216, 217, 218, 219, 220, 221, 222, 223})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    Form1 form;
    click(form.Command1);
    for (int k = 1; k <= c.ticks; ++k) tick(form, static_cast<std::uint8_t>(200 + k));
    EXPECT_EQ(rows(form.MSChart1), c.rows);
    EXPECT_EQ(form.Text1.text(), QString::number(200 + c.ticks));
  }
}

TEST_F(LightChartRing, StopAndStartKeepTheRingAndItsPosition) {
  Form1 form;
  click(form.Command1);
  for (int k = 1; k <= 12; ++k) tick(form, static_cast<std::uint8_t>(200 + k));
  click(form.Command1);
  EXPECT_FALSE(form.Timer1.enabled());
  click(form.Command1);
  tick(form, 250);
  EXPECT_EQ(rows(form.MSChart1),
            zeros_then(0, {204, 205, 206, 207, 208, 209, 210, 211, 212, 250}));
}

// A reading under the scale's minimum is drawn on the plot's floor.
TEST_F(LightChartRing, ReadingsUnderTheScaleSitOnItsFloor) {
  Form1 form;
  click(form.Command1);
  tick(form, 150);
  tick(form, 255);
  EXPECT_EQ(rows(form.MSChart1), zeros_then(8, {150, 255}));
  const auto& line = form.MSChart1.qt_series(1);
  EXPECT_EQ(line.at(0).y(), 200.0);
  EXPECT_EQ(line.at(8).y(), 200.0);
  EXPECT_EQ(line.at(9).y(), 255.0);
}

}  // namespace
