#include "korva/labs/chart/window.h"

#include <algorithm>

#include "korva/labs/patterns.h"

namespace korva::labs {

using forms::FillStyle;
using forms::Orientation;

ChartWindow::ChartWindow(const char* program, const QString& caption,
                         const forms::Place& command1)
    : LabForm(program, {caption, 8295, 5505}),
      Timer1(*this, {"Timer1", 100, false}),
      Command1(*this, {"Command1", "&Start", command1, 0}),
      MSChart1(*this, {"MSChart1", {1200, 120, 7095, 4935}, 1}),
      Text1(*this, {"Text1", "", {840, 4800, 735, 375}, 2}),
      ProgressBar1(*this, {"ProgressBar1", {840, 480, 375, 4215}, 3, 200.0f, 255.0f,
                           Orientation::Vertical, FillStyle::Continuous}) {
  // The chart reaches under the button, the text box and the bar's edge: it lies
  // beneath them.
  MSChart1.lower();
  Command1.on_click([this] { Command1_Click(); });
}

void ChartWindow::Command1_Click() { toggle_timer(Timer1, Command1); }

std::int16_t ChartWindow::show_reading() {
  const std::int16_t n = Korva1.Ch_Light();
  Text1.set_text(number_text(n));
  // The bar covers only the top of the light scale; a darker reading leaves it
  // empty rather than stopping the program.
  ProgressBar1.set_value(std::clamp(static_cast<float>(n), ProgressBar1.min(), ProgressBar1.max()));
  return n;
}

}  // namespace korva::labs
