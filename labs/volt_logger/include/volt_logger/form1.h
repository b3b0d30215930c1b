// volt_logger: while its timer runs, appends the voltage channel in volts to the
// log box once a minute; one button starts and stops it.
#pragma once

#include "korva/forms/command_button.h"
#include "korva/forms/text_box.h"
#include "korva/forms/timer.h"
#include "korva/labs/lab_form.h"

namespace korva::labs::volt_logger {

using namespace korva::forms;

class Form1 : public LabForm {
 public:
  static constexpr char kProgram[] = "volt_logger";
  Form1();

  Timer Timer1{*this, {.name = "Timer1", .interval = 60000}};
  TextBox Text1{*this, {.name = "Text1", .text = "", .place = {120, 120, 2055, 2775}, .tab = 1,
                        .multi_line = true, .scroll_bars = ScrollBars::Vertical}};
  CommandButton Command1{*this, {.name = "Command1", .caption = "Command1",
                                 .place = {2280, 2400, 1215, 495}, .tab = 0}};

 private:
  void start_or_stop();  // Command1 click
  void log_voltage();    // Timer1 tick
};

}  // namespace korva::labs::volt_logger
