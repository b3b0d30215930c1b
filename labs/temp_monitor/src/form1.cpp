#include "temp_monitor/form1.h"

namespace korva::labs::temp_monitor {

Form1::Form1() : LabForm(kProgram, {.caption = "Read Temp Ch", .width = 3345, .height = 5145}) {
  cmdStart.on_click([this] { sampler_.toggle(); });
  tmrRead.on_tick([this] { sampler_.tick(); });
}

}  // namespace korva::labs::temp_monitor
