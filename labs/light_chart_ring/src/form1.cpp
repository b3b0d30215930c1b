#include "light_chart_ring/form1.h"

namespace korva::labs::light_chart_ring {

namespace {
// The slot after `position`, round the ring: 10 is followed by 1.
std::int16_t next(std::int16_t position) {
  return position >= Form1::kLength ? 1 : static_cast<std::int16_t>(position + 1);
}
}  // namespace

Form1::Form1() : ChartWindow(kProgram, {.caption = "Form1"}) {
  Timer1.on_tick([this] { chart_ring(); });
  apply_chart_settings(MSChart1, kChart);
  position_ = 1;
}

// The new reading overwrites the oldest; the series then runs once round the ring
// from the oldest slot, so the chart's row 1 is the oldest reading and row 10 the
// new one. Slots never filled show 0.
void Form1::chart_ring() {
  const std::int16_t n = show_light();
  history_[static_cast<std::size_t>(position_ - 1)] = n;
  position_ = next(position_);
  std::array<std::int16_t, kLength> series{};
  for (std::int16_t& element : series) {
    element = history_[static_cast<std::size_t>(position_ - 1)];
    position_ = next(position_);
  }
  MSChart1.set_chart_data(series);
}

}  // namespace korva::labs::light_chart_ring
