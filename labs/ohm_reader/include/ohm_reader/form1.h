// ohm_reader: each click reads the resistance channel and adds a line such as
// "128 = 1000 Ohms" (the count, then the resistance) to the list.
#pragma once

#include "korva/forms/command_button.h"
#include "korva/forms/list_box.h"
#include "korva/labs/lab_form.h"

namespace korva::labs::ohm_reader {

using namespace korva::forms;

class Form1 : public LabForm {
 public:
  static constexpr char kProgram[] = "ohm_reader";
  Form1();

  ListBox List1{*this, {.name = "List1", .place = {120, 120, 3375, 4680}, .tab = 0}};
  CommandButton Command1{*this, {.name = "Command1", .caption = "Command1",
                                 .place = {3600, 4320, 1215, 495}, .tab = 1}};

 private:
  void list_resistance();  // Command1 click
};

}  // namespace korva::labs::ohm_reader
