// What the tests of the three light charts share: a private environment with the
// real board control on this test's own virtual board, the light input to set,
// and a look at the chart's rows.
#pragma once

#include <QString>
#include <QTest>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "korva/forms/chart.h"
#include "korva/forms/command_button.h"
#include "korva/sim/board.h"
#include "korva/testing/environment.h"

namespace korva::labs::testing {

inline sim::Board attach_private_board() {
  korva::testing::isolate();
  korva::testing::register_control();
  return sim::Board::attach(888);
}

class LightChartTest : public ::testing::Test {
 protected:
  // Sets the light input, then delivers one tick of the form's timer.
  template <class Form>
  void tick(Form& form, std::uint8_t light) {
    board_.set_input(sim::Input::Light, light);
    form.Timer1.tick();
  }

  static void click(forms::CommandButton& button) {
    QTest::mouseClick(button.widget(), Qt::LeftButton);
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

  sim::Board board_ = attach_private_board();
};

}  // namespace korva::labs::testing
