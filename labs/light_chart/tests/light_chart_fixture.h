// What the tests of the three light charts share: a private environment with the
// real board control on this test's own virtual board, the light input to set,
// a look at the chart's rows, and every box the program shows caught instead of
// shown (a test that expects none fails when one comes).
#pragma once

#include <QString>
#include <QTest>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "korva/forms/chart.h"
#include "korva/forms/command_button.h"
#include "korva/forms/message_box.h"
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
  struct Ending {
    std::vector<forms::BoxWatcher::Seen> boxes;
    int exit_status;
  };

  void TearDown() override {
    for (const auto& box : boxes_->seen()) ADD_FAILURE() << "box shown: " << box.text.toStdString();
  }

  // The boxes shown so far and the exit status asked for; then a fresh start, as
  // if the program had been run again.
  Ending take_ending() {
    Ending ending{boxes_->seen(), boxes_->exit_status()};
    boxes_.reset();
    boxes_.emplace();
    return ending;
  }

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
  std::optional<forms::BoxWatcher> boxes_{std::in_place};
};

}  // namespace korva::labs::testing
