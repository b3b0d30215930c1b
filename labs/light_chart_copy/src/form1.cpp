#include "light_chart_copy/form1.h"

namespace korva::labs::light_chart_copy {

Form1::Form1()
    : light_chart::Form1(kProgram, {.caption = "Light Ch", .command1 = {3360, 4920, 975, 375}}) {
  Command2.on_click([this] { copy_chart(); });
}

void Form1::copy_chart() { MSChart1.edit_copy(); }

}  // namespace korva::labs::light_chart_copy
