#include "light_chart_copy/form1.h"

namespace korva::labs::light_chart_copy {

Form1::Form1()
    : light_chart::Form1(kProgram, {3360, 4920, 975, 375}),
      Command2(*this, {"Command2", "Copy", {4920, 4920, 975, 375}, 4}) {
  Command2.on_click([this] { Command2_Click(); });
  Form_Load();
}

void Form1::Command2_Click() { MSChart1.edit_copy(); }

}  // namespace korva::labs::light_chart_copy
