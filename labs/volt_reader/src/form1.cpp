#include "volt_reader/form1.h"

#include "korva/labs/patterns.h"

namespace korva::labs::volt_reader {

Form1::Form1() : LabForm(kProgram, {.caption = "Read V Ch", .width = 3570, .height = 2985}) {
  Command1.on_click([this] { log_voltage(); });
}

// One line with the voltage in volts. A full log keeps its text and says so.
void Form1::log_voltage() {
  if (!append_log_unless_full(Text1, number_text(volts(Korva1.Ch_V()))))
    tell_log_full(program());
}

}  // namespace korva::labs::volt_reader
