#include "ohm_reader/form1.h"

#include <cstdint>

#include "korva/labs/patterns.h"

namespace korva::labs::ohm_reader {

Form1::Form1() : LabForm(kProgram, {.caption = "Read R Ch", .width = 4935, .height = 4935}) {
  Command1.on_click([this] { list_resistance(); });
}

// The resistance below a 1000 ohm resistor fed from 5 V that gives the channel's
// voltage x: R = (x * 1000) / (5 - x), each step in double precision as written
// (not the reduced n * 1000 / (256 - n), whose rounding differs in the last digit).
void Form1::list_resistance() {
  const std::int16_t n = Korva1.Ch_R();
  const QString left = number_text(n) + QStringLiteral(" = ");
  const double x = volts(n);
  const double r = (x * 1000.0) / (5.0 - volts(n));
  List1.add_item(left + number_text(r) + QStringLiteral(" Ohms"));
}

}  // namespace korva::labs::ohm_reader
