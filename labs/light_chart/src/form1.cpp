#include "light_chart/form1.h"

#include "korva/automation/variant.h"
#include "korva/labs/patterns.h"

namespace korva::labs::light_chart {

Form1::Form1() : Form1(kProgram, kCommand1Place) { Form_Load(); }

Form1::Form1(const char* program, const forms::Place& command1)
    : ChartWindow(program, QStringLiteral("Light Ch"), command1) {
  Timer1.on_tick([this] { Timer1_Timer(); });
}

// One line of ten points on a fixed scale from 175 to 255, a grid line every 8
// counts, no category labels, no title and no second value axis.
void Form1::Form_Load() {
  MSChart1.set_column_count(1);
  MSChart1.set_row_count(10);
  MSChart1.set_chart_type(forms::Chart::kLine2d);
  MSChart1.plot().axis(0).axis_scale().set_hide(true);
  MSChart1.plot().axis(1).axis_title().set_text(QStringLiteral(" "));
  MSChart1.plot().axis(1).value_scale().set_automatic(false);
  MSChart1.plot().axis(2).axis_scale().set_hide(true);
  MSChart1.plot().axis(1).value_scale().set_maximum(255);
  MSChart1.plot().axis(1).value_scale().set_minimum(175);
  MSChart1.plot().axis(1).value_scale().set_major_division(10);
}

// Rows 1 to 9 take what rows 2 to 10 held, row 1's value drops out, and row 10
// takes the new reading: the oldest point is leftmost, the newest rightmost.
void Form1::Timer1_Timer() {
  const std::int16_t n = show_reading();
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
