// The window the three light trend charts share (light_chart, light_chart_copy,
// light_chart_ring): the light meter's reading as a
// number and as a bar over the top of the light scale (200 to 255), beside a line
// chart of the last ten readings, and the start/stop button.
#pragma once

#include <QString>
#include <cstdint>

#include "korva/forms/chart.h"
#include "korva/forms/command_button.h"
#include "korva/forms/progress_bar.h"
#include "korva/forms/text_box.h"
#include "korva/forms/timer.h"
#include "korva/labs/lab_form.h"

namespace korva::labs {

// Where the start/stop button sits: light_chart_copy moves it left to make room
// for its "Copy" button.
inline constexpr forms::Place kCommand1Place{4320, 4920, 975, 375};

class ChartWindow : public LabForm {
 public:
  ChartWindow(const char* program, const QString& caption, const forms::Place& command1);

  forms::Timer Timer1;
  forms::CommandButton Command1;
  forms::Chart MSChart1;
  forms::TextBox Text1;
  forms::ProgressBar ProgressBar1;

 protected:
  // Reads the light once and shows the count in Text1 and on the bar; returns it.
  std::int16_t show_reading();

 private:
  void Command1_Click();
};

}  // namespace korva::labs
