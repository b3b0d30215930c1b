// light_chart_copy: light_chart with a "Copy" button that puts the chart on the
// clipboard, whether or not the timer runs.
#pragma once

#include "korva/forms/command_button.h"
#include "light_chart/form1.h"

namespace korva::labs::light_chart_copy {

class Form1 : public light_chart::Form1 {
 public:
  static constexpr char kProgram[] = "light_chart_copy";
  Form1();

  forms::CommandButton Command2;

 private:
  void Command2_Click();
};

}  // namespace korva::labs::light_chart_copy
