// What the tests of the three light charts share, on top of the lab programs' test
// environment: the light input to set and a look at the chart's rows.
#pragma once

#include <QString>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "korva/forms/chart.h"
#include "korva/labs/lab_test.h"
#include "korva/labs/window_checks.h"
#include "korva/sim/board.h"
#include "korva/labs/chart/window.h"

namespace korva::testing {

class LightChartTest : public LabTest {
 protected:
  // Sets the light input, then delivers one tick of the form's timer.
  template <class Form>
  void tick(Form& form, std::uint8_t light) {
    board().set_input(sim::Input::Light, light);
    form.Timer1.tick();
  }

  // The chart's cells, row 1 first (column 1).
  static std::vector<QString> rows(const forms::Chart& chart) {
    std::vector<QString> cells;
    for (int r = 1; r <= chart.row_count(); ++r) cells.push_back(chart.cell(r, 1));
    return cells;
  }

  // `zeros` cells of "0", then the readings in order.
  static std::vector<QString> zeros_then(int zeros, const std::vector<int>& readings) {
    std::vector<QString> cells(static_cast<std::size_t>(zeros), QStringLiteral("0"));
    for (int r : readings) cells.push_back(QString::number(r));
    return cells;
  }
};

// The window the three charts share, shown, as its table gives it, with the start
// button at `command1`; the focus starts on that button.
inline void expect_chart_window(labs::ChartWindow& form, const forms::Place& command1) {
  EXPECT_EQ(form.size(), forms::to_pixels({0, 0, 8295, 5505}).size());
  expect_texts_fit(form);
  expect_places(form, {{"Command1", command1},
                             {"MSChart1", {1200, 120, 7095, 4935}},
                             {"Text1", {840, 4800, 735, 375}},
                             {"ProgressBar1", {840, 480, 375, 4215}}});
  EXPECT_EQ(form.focusWidget(), form.Command1.widget());
  EXPECT_EQ(form.ProgressBar1.min(), 200.0f);
  EXPECT_EQ(form.ProgressBar1.max(), 255.0f);
  EXPECT_EQ(form.ProgressBar1.orientation(), forms::Orientation::Vertical);
  EXPECT_EQ(form.ProgressBar1.fill(), forms::FillStyle::Continuous);
}

}  // namespace korva::testing
