#include "light_meter/form1.h"

#include <cstdint>

#include "korva/labs/patterns.h"

namespace korva::labs::light_meter {

Form1::Form1() : LabForm(kProgram, {.caption = "Light Ch", .width = 2235, .height = 4485}) {
  Command1.on_click([this] { start_or_stop(); });
  Timer1.on_tick([this] { show_light(); });
}

void Form1::start_or_stop() { toggle_timer(Timer1, Command1); }

void Form1::show_light() {
  const std::int16_t n = Korva1.Ch_Light();
  Text1.set_text(number_text(n));
  ProgressBar1.set_value(static_cast<float>(n));
}

}  // namespace korva::labs::light_meter
