#include "volt_logger/form1.h"

#include "korva/labs/patterns.h"

namespace korva::labs::volt_logger {

Form1::Form1() : LabForm(kProgram, {.caption = "Read V Ch", .width = 3570, .height = 3030}) {
  Command1.on_click([this] { start_or_stop(); });
  Timer1.on_tick([this] { log_voltage(); });
}

void Form1::start_or_stop() { toggle_timer(Timer1, Command1); }

// One line with the voltage in volts. A full log keeps its text, stops the logging
// as the button would, and says so.
void Form1::log_voltage() {
  if (!append_log_unless_full(Text1, number_text(volts(Korva1.Ch_V()))))
    stop_for_full_log(Timer1, Command1, program());
}

}  // namespace korva::labs::volt_logger
