#include "light_chart/form1.h"

#include "korva/automation/variant.h"
#include "korva/labs/patterns.h"

namespace korva::labs::light_chart {

Form1::Form1(const char* program, const ChartWindowDesign& design) : ChartWindow(program, design) {
  Timer1.on_tick([this] { chart_light(); });
  apply_chart_settings(MSChart1, kChart);
}

// Rows 1 to 9 take what rows 2 to 10 held, row 1's value drops out, and row 10
// takes the new reading: the oldest point is leftmost, the newest rightmost.
void Form1::chart_light() {
  const std::int16_t n = show_light();
  const std::int16_t last = static_cast<std::int16_t>(MSChart1.row_count() - 1);
  for (std::int16_t i = 1; i <= last; ++i) {
    MSChart1.set_row(static_cast<std::int16_t>(i + 1));
    // Each cell is read back as a 16-bit integer: text that is not a whole number
    // in range stops the tick with Type mismatch or Overflow.
    const std::int16_t v = automation::to_integer(automation::Variant(MSChart1.data().toStdString()));
    MSChart1.set_row(i);
    MSChart1.set_data(number_text(v));
  }
  MSChart1.set_column(1);
  MSChart1.set_row(MSChart1.row_count());
  MSChart1.set_data(number_text(n));
}

}  // namespace korva::labs::light_chart
