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

  forms::CommandButton Command2{*this, {.name = "Command2", .caption = "Copy",
                                        .place = {4920, 4920, 975, 375}, .tab = 4}};

 private:
  void copy_chart();  // Command2 click
};

}  // namespace korva::labs::light_chart_copy
