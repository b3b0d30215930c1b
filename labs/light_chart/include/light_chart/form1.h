// light_chart: the light meter with a line chart of the last ten readings. The
// history lives in the chart itself: each tick shifts its ten points one place to
// the left and writes the new reading as the rightmost point.
#pragma once

#include "korva/labs/chart/window.h"

namespace korva::labs::light_chart {

class Form1 : public ChartWindow {
 public:
  static constexpr char kProgram[] = "light_chart";
  Form1();

 protected:
  // For light_chart_copy, which is this window with a "Copy" button.
  Form1(const char* program, const forms::Place& command1);

  void Form_Load();

 private:
  void Timer1_Timer();
};

}  // namespace korva::labs::light_chart
