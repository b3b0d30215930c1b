// analog_slider: the board's first analog output follows a slider, 0 to 255, at
// every step it moves, with the value on a bar and in volts.
#pragma once

#include "korva/forms/progress_bar.h"
#include "korva/forms/slider.h"
#include "korva/forms/text_box.h"
#include "korva/labs/lab_form.h"

namespace korva::labs::analog_slider {

using namespace korva::forms;

class Form1 : public LabForm {
 public:
  static constexpr char kProgram[] = "analog_slider";
  Form1();

  Slider sldOut{*this, {.name = "sldOut", .place = {120, 120, 6375, 615}, .tab = 0,
                        .min = 0, .max = 255}};
  ProgressBar pgbOut{*this, {.name = "pgbOut", .place = {360, 840, 6015, 255}, .tab = 2,
                             .min = 0, .max = 255, .orientation = Orientation::Horizontal,
                             .fill = FillStyle::Segmented}};
  TextBox txtOut{*this, {.name = "txtOut", .place = {480, 1320, 1455, 315}, .tab = 1}};

 private:
  void update_output();
};

}  // namespace korva::labs::analog_slider
