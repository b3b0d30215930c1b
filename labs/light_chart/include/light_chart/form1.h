// light_chart: the light meter with a line chart of the last ten readings. The
// history lives in the chart itself: each tick shifts its ten points one place to
// the left and writes the new reading as the rightmost point.
#pragma once

#include "korva/labs/chart/window.h"

namespace korva::labs::light_chart {

// One line of ten points on a fixed scale from 175 to 255, a grid line every 8
// counts.
inline constexpr ChartSettings kChart{.minimum = 175, .major_divisions = 10};

class Form1 : public ChartWindow {
 public:
  static constexpr char kProgram[] = "light_chart";
  Form1() : Form1(kProgram, {.caption = "Light Ch"}) {}

 protected:
  // For light_chart_copy, which is this window with a "Copy" button.
  Form1(const char* program, const ChartWindowDesign& design);

 private:
  void chart_light();  // Timer1 tick
};

}  // namespace korva::labs::light_chart
