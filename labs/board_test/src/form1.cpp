#include "board_test/form1.h"

#include "korva/labs/patterns.h"

namespace korva::labs::board_test {

Form1::Form1() : LabForm(kProgram, {.caption = "Test Korvalab", .width = 2520, .height = 3195}) {
  Command1.on_click([this] { read_four_channels(); });
}

// Four separate reads of the board, each shown before the next is taken.
void Form1::read_four_channels() {
  Text1.set_text(number_text(Korva1.Ch_Temp()));
  Text2.set_text(number_text(Korva1.Ch_Light()));
  Text3.set_text(number_text(Korva1.Ch_R()));
  Text4.set_text(number_text(Korva1.Ch_V()));
}

}  // namespace korva::labs::board_test
