#include "analog_switch/form1.h"

#include <cmath>
#include <cstdint>

#include "korva/labs/analog_output/volts_text.h"
#include "korva/labs/patterns.h"

namespace korva::labs::analog_switch {

Form1::Form1() : LabForm(kProgram, {.caption = "Analogout Ch1", .width = 5295, .height = 1845}) {
  cmdOnOff.on_click([this] { toggle_output(); });
}

// The caption says what the click does; the bar then holds the value, and what the
// bar holds is what the text shows and the board gets.
void Form1::toggle_output() {
  float x = 0.0f;
  if (cmdOnOff.caption() == QStringLiteral("&ON")) {
    cmdOnOff.set_caption(QStringLiteral("&OFF"));
    x = 255.0f;
  } else {
    cmdOnOff.set_caption(QStringLiteral("&ON"));
    x = 0.0f;
  }
  pgbOut.set_value(x);
  txtOut.set_text(volts_text(static_cast<double>(pgbOut.value()) / kCountsPerVolt));
  Korva1.set_AnalogOutCh1(static_cast<std::uint8_t>(std::lrint(pgbOut.value())));
}

}  // namespace korva::labs::analog_switch
