#include "analog_slider/form1.h"

#include <cstdint>

#include "korva/labs/analog_output/volts_text.h"
#include "korva/labs/patterns.h"

namespace korva::labs::analog_slider {

Form1::Form1() : LabForm(kProgram, {.caption = "Analogout Ch1", .width = 6615, .height = 2070}) {
  sldOut.on_scroll([this] { update_output(); });
}

// Bar, volts text, the slider's tip, then the board, in that order.
void Form1::update_output() {
  const auto v = static_cast<std::int16_t>(sldOut.value());
  pgbOut.set_value(v);
  txtOut.set_text(volts_text(volts(v)));
  sldOut.set_text(txtOut.text());
  Korva1.set_AnalogOutCh1(static_cast<std::uint8_t>(v));
}

}  // namespace korva::labs::analog_slider
