#include "light_chart_ring/form1.h"

namespace korva::labs::light_chart_ring {

namespace {
// The slot after `position`, round the ring: 10 is followed by 1.
std::int16_t next(std::int16_t position) {
  return position >= Form1::kLength ? 1 : static_cast<std::int16_t>(position + 1);
}
}  // namespace

Form1::Form1() : ChartWindow(kProgram, QStringLiteral("Form1"), kCommand1Place) {
  Timer1.on_tick([this] { Timer1_Timer(); });
  Form_Load();
}

// One line of ten marked points on a fixed scale from 200 to 255, a grid line every
// 5 counts, no vertical grid lines, no category labels, no title and no second
// value axis.
void Form1::Form_Load() {
  MSChart1.set_row_count(10);
  MSChart1.set_column_count(1);
  MSChart1.set_chart_type(forms::Chart::kLine2d);
  MSChart1.plot().axis(1).axis_title().set_text(QStringLiteral(" "));
  MSChart1.plot().axis(2).axis_scale().set_hide(true);
  MSChart1.set_show_markers(true);
  MSChart1.plot().series_collection().item(1).pen().set_width(1.0f);
  MSChart1.plot().axis(0).axis_grid().major_pen().set_style(forms::Pen::None);
  MSChart1.plot().axis(0).axis_scale().set_hide(true);
  MSChart1.plot().axis(1).value_scale().set_automatic(false);
  MSChart1.plot().axis(1).value_scale().set_maximum(255);
  MSChart1.plot().axis(1).value_scale().set_minimum(200);
  MSChart1.plot().axis(1).value_scale().set_major_division(11);
  position_ = 1;
}

// The new reading overwrites the oldest; the series then runs once round the ring
// from the oldest slot, so the chart's row 1 is the oldest reading and row 10 the
// new one. Slots never filled show 0.
void Form1::Timer1_Timer() {
  const std::int16_t n = show_reading();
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
