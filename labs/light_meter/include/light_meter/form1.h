// light_meter: shows the light channel live, ten times a second, as a number and
// as a vertical bar, while its timer runs.
#pragma once

#include "korva/forms/command_button.h"
#include "korva/forms/progress_bar.h"
#include "korva/forms/text_box.h"
#include "korva/forms/timer.h"
#include "korva/labs/lab_form.h"

namespace korva::labs::light_meter {

using namespace korva::forms;

class Form1 : public LabForm {
 public:
  static constexpr char kProgram[] = "light_meter";
  Form1();

  Timer Timer1{*this, {.name = "Timer1", .interval = 100}};
  CommandButton Command1{*this, {.name = "Command1", .caption = "&Start",
                                 .place = {720, 3960, 975, 375}, .tab = 1}};
  TextBox Text1{*this, {.name = "Text1", .text = "", .place = {720, 2880, 975, 375}, .tab = 0}};
  ProgressBar ProgressBar1{*this, {.name = "ProgressBar1", .place = {120, 120, 375, 4215},
                                   .tab = 2, .min = 0, .max = 255,
                                   .orientation = Orientation::Vertical,
                                   .fill = FillStyle::Continuous}};

 private:
  void start_or_stop();  // Command1 click
  void show_light();     // Timer1 tick
};

}  // namespace korva::labs::light_meter
