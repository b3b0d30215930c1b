// analog_switch: one button switches the board's first analog output between 0
// and 255; its caption names the next action.
#pragma once

#include "korva/forms/command_button.h"
#include "korva/forms/progress_bar.h"
#include "korva/forms/text_box.h"
#include "korva/labs/lab_form.h"

namespace korva::labs::analog_switch {

using namespace korva::forms;

class Form1 : public LabForm {
 public:
  static constexpr char kProgram[] = "analog_switch";
  Form1();

  CommandButton cmdOnOff{*this, {.name = "cmdOnOff", .caption = "&ON",
                                 .place = {1920, 120, 1215, 495}, .tab = 2}};
  ProgressBar pgbOut{*this, {.name = "pgbOut", .place = {120, 720, 5055, 255}, .tab = 1,
                             .min = 0, .max = 255, .orientation = Orientation::Horizontal,
                             .fill = FillStyle::Segmented}};
  TextBox txtOut{*this, {.name = "txtOut", .place = {240, 1080, 1455, 315}, .tab = 0}};

 private:
  void toggle_output();
};

}  // namespace korva::labs::analog_switch
