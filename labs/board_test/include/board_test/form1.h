// board_test: the board's test panel. One click reads the temperature, light,
// resistance and voltage channels and shows each raw count in its own box.
#pragma once

#include "korva/forms/command_button.h"
#include "korva/forms/label.h"
#include "korva/forms/text_box.h"
#include "korva/labs/lab_form.h"

namespace korva::labs::board_test {

using namespace korva::forms;

class Form1 : public LabForm {
 public:
  static constexpr char kProgram[] = "board_test";
  Form1();

  TextBox Text1{*this, {.name = "Text1", .text = "0", .place = {1200, 360, 855, 375}, .tab = 0}};
  CommandButton Command1{*this, {.name = "Command1", .caption = "Command1",
                                 .place = {1080, 2400, 1095, 495}, .tab = 1}};
  TextBox Text2{*this, {.name = "Text2", .text = "0", .place = {1200, 840, 855, 375}, .tab = 2}};
  TextBox Text3{*this, {.name = "Text3", .text = "0", .place = {1200, 1320, 855, 375}, .tab = 3}};
  TextBox Text4{*this, {.name = "Text4", .text = "0", .place = {1200, 1800, 855, 375}, .tab = 4}};
  Label Label1{*this, {.name = "Label1", .caption = "Temp Ch", .place = {330, 360, 645, 210},
                       .tab = 5, .alignment = Alignment::Right, .auto_size = true}};
  Label Label2{*this, {.name = "Label2", .caption = "Light Ch", .place = {390, 840, 585, 210},
                       .tab = 6, .alignment = Alignment::Right, .auto_size = true}};
  Label Label3{*this, {.name = "Label3", .caption = "V Ch", .place = {600, 1800, 375, 210},
                       .tab = 7, .alignment = Alignment::Right, .auto_size = true}};
  Label Label4{*this, {.name = "Label4", .caption = "R Ch", .place = {615, 1320, 360, 210},
                       .tab = 8, .alignment = Alignment::Right, .auto_size = true}};

 private:
  void read_four_channels();  // Command1 click
};

}  // namespace korva::labs::board_test
