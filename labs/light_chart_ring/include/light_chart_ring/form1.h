// light_chart_ring: the light chart that keeps its history in a ring of ten
// readings of its own and hands the chart the whole series, oldest first, at
// every tick, on a narrower scale (200 to 255).
#pragma once

#include <array>
#include <cstdint>

#include "korva/labs/chart/window.h"

namespace korva::labs::light_chart_ring {

// One line of ten marked points on a fixed scale from 200 to 255, a grid line
// every 5 counts, a thinner line and no vertical grid lines.
inline constexpr ChartSettings kChart{.minimum = 200, .major_divisions = 11,
                                      .show_markers = true, .line_width = 1.0f,
                                      .category_grid = false};

class Form1 : public ChartWindow {
 public:
  static constexpr char kProgram[] = "light_chart_ring";
  static constexpr int kLength = 10;  // readings in the ring
  Form1();

 private:
  void chart_ring();  // Timer1 tick

  // The ring: history[0] to history[9] are slots 1 to 10; position names the slot
  // the next reading overwrites, which always holds the oldest reading.
  std::array<std::int16_t, kLength> history_{};
  std::int16_t position_ = 1;
};

}  // namespace korva::labs::light_chart_ring
