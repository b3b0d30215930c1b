#include "korva/labs/chart/window.h"

#include <algorithm>

#include "korva/labs/patterns.h"

namespace korva::labs {

using forms::Axis;

void apply_chart_settings(forms::Chart& chart, const ChartSettings& settings) {
  chart.set_row_count(10);
  chart.set_column_count(1);
  chart.set_chart_type(forms::Chart::kLine2d);
  forms::Plot& plot = chart.plot();
  plot.axis(Axis::Category).axis_scale().set_hide(true);
  plot.axis(Axis::Value).axis_title().set_text(QStringLiteral(" "));
  plot.axis(Axis::SecondValue).axis_scale().set_hide(true);
  chart.set_show_markers(settings.show_markers);
  if (settings.line_width) plot.series_collection().item(1).pen().set_width(*settings.line_width);
  if (!settings.category_grid)
    plot.axis(Axis::Category).axis_grid().major_pen().set_style(forms::Pen::None);
  forms::ValueScale& scale = plot.axis(Axis::Value).value_scale();
  scale.set_automatic(false);
  scale.set_maximum(255);
  scale.set_minimum(settings.minimum);
  scale.set_major_division(settings.major_divisions);
}

ChartWindow::ChartWindow(const char* program, const ChartWindowDesign& design)
    : LabForm(program, {.caption = design.caption, .width = 8295, .height = 5505}),
      command1_place_(design.command1) {
  // The chart reaches under the button, the text box and the bar's edge: it lies
  // beneath them.
  MSChart1.lower();
  Command1.on_click([this] { start_or_stop(); });
}

void ChartWindow::start_or_stop() { toggle_timer(Timer1, Command1); }

std::int16_t ChartWindow::show_light() {
  const std::int16_t n = Korva1.Ch_Light();
  Text1.set_text(number_text(n));
  // The bar covers only the top of the light scale; a darker reading leaves it
  // empty rather than stopping the program.
  ProgressBar1.set_value(std::clamp(static_cast<float>(n), ProgressBar1.min(), ProgressBar1.max()));
  return n;
}

}  // namespace korva::labs
