// volt_reader: each click reads the voltage channel and appends it, in volts, as a
// new line of the log box.
#pragma once

#include "korva/forms/command_button.h"
#include "korva/forms/text_box.h"
#include "korva/labs/lab_form.h"

namespace korva::labs::volt_reader {

using namespace korva::forms;

class Form1 : public LabForm {
 public:
  static constexpr char kProgram[] = "volt_reader";
  Form1();

  TextBox Text1{*this, {.name = "Text1", .text = "", .place = {120, 120, 2055, 2775}, .tab = 1,
                        .multi_line = true, .scroll_bars = ScrollBars::Vertical}};
  CommandButton Command1{*this, {.name = "Command1", .caption = "Command1",
                                 .place = {2280, 2400, 1215, 495}, .tab = 0}};

 private:
  void log_voltage();  // Command1 click
};

}  // namespace korva::labs::volt_reader
