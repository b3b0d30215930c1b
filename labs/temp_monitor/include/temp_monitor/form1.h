// temp_monitor: the board's temperature at a typed interval, on a vertical bar and
// in a time-stamped log kept on screen.
#pragma once

#include "korva/forms/command_button.h"
#include "korva/forms/frame.h"
#include "korva/forms/label.h"
#include "korva/forms/progress_bar.h"
#include "korva/forms/text_box.h"
#include "korva/forms/timer.h"
#include "korva/labs/lab_form.h"
#include "korva/labs/temperature/sampling.h"

namespace korva::labs::temp_monitor {

using namespace korva::forms;

class Form1 : public LabForm {
 public:
  static constexpr char kProgram[] = "temp_monitor";
  Form1();

  Frame Frame1{*this, {.name = "Frame1", .caption = "Temperature Data",
                       .place = {120, 120, 3135, 4935}, .tab = 0}};
  CommandButton cmdStart{Frame1, {.name = "cmdStart", .caption = "&Start",
                                  .place = {1080, 3720, 1215, 495}, .tab = 3}};
  TextBox txtTemp{Frame1, {.name = "txtTemp", .place = {600, 360, 2415, 3255}, .tab = 2,
                           .multi_line = true, .scroll_bars = ScrollBars::Both}};
  Timer tmrRead{Frame1, {.name = "tmrRead", .interval = 1000, .enabled = false}};
  TextBox txtInterval{Frame1, {.name = "txtInterval", .text = "1",
                               .place = {1320, 4440, 1695, 315}, .tab = 1}};
  ProgressBar pgbTemp{Frame1, {.name = "pgbTemp", .place = {120, 360, 375, 4455}, .tab = 4,
                               .min = 0, .max = 255, .orientation = Orientation::Vertical,
                               .fill = FillStyle::Continuous}};
  Label Label1{Frame1, {.name = "Label1", .caption = "Interval  (sec)",
                        .place = {600, 4320, 555, 450}, .tab = 5,
                        .alignment = Alignment::Center}};

 private:
  TemperatureSampler sampler_{{*this, tmrRead, cmdStart, txtInterval, txtTemp, pgbTemp}};
};

}  // namespace korva::labs::temp_monitor
