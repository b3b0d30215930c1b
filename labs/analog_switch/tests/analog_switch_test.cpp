// analog_switch on the virtual board: the button switches the first output
// between 255 and 0, and its caption names the next action.
#include <gtest/gtest.h>

#include "analog_switch/form1.h"
#include "korva/labs/lab_test.h"
#include "korva/labs/window_checks.h"

namespace korva::labs::analog_switch {
namespace {

class AnalogSwitch : public korva::testing::LabTest {
 protected:
};
class GermanLocale : public AnalogSwitch {};

TEST_F(AnalogSwitch, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Analogout Ch1");
  EXPECT_EQ(form.size(), forms::to_pixels({0, 0, 5295, 1845}).size());
  korva::testing::expect_texts_fit(form);
  korva::testing::expect_places(form, {{"cmdOnOff", {1920, 120, 1215, 495}},
                             {"pgbOut", {120, 720, 5055, 255}},
                             {"txtOut", {240, 1080, 1455, 315}}});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"txtOut", "cmdOnOff"}));
  EXPECT_EQ(form.cmdOnOff.caption(), "&ON");
  EXPECT_EQ(form.pgbOut.fill(), forms::FillStyle::Segmented);
}

TEST_F(AnalogSwitch, EachClickSwitchesTheOutputAndTheCaption) {
  Form1 form;
  struct Step {
    const char* caption;
    std::uint8_t output;
    const char* text;
  };
  int clicks = 0;
  for (const Step& s : {Step{"&OFF", 255, "4.9805 V"}, Step{"&ON", 0, "0.0 V"},
                        Step{"&OFF", 255, "4.9805 V"}}) {
    SCOPED_TRACE(::testing::Message() << "click " << ++clicks);
    click(form.cmdOnOff);
    EXPECT_EQ(form.cmdOnOff.caption(), s.caption);
    EXPECT_EQ(board().output(0), s.output);
    EXPECT_EQ(form.pgbOut.value(), static_cast<float>(s.output));
    EXPECT_EQ(form.txtOut.text(), s.text);
  }
}

// Only the exact caption "&ON" switches on: any other caption switches off.
TEST_F(AnalogSwitch, TheCaptionIsComparedExactly) {
  Form1 form;
  form.cmdOnOff.set_caption("&on");
  click(form.cmdOnOff);
  EXPECT_EQ(form.cmdOnOff.caption(), "&ON");
  EXPECT_EQ(board().output(0), 0);
}

TEST_F(AnalogSwitch, StartingLeavesTheOutputAsItWas) {
  {
    Form1 earlier;
    click(earlier.cmdOnOff);
  }
  ASSERT_EQ(board().output(0), 255);
  const std::uint64_t before = board().transactions();
  Form1 form;
  form.show();
  EXPECT_EQ(board().output(0), 255);
  EXPECT_EQ(board().transactions(), before);
  EXPECT_EQ(form.cmdOnOff.caption(), "&ON");
}

TEST_F(GermanLocale, TheVoltsTextHasADecimalComma) {
  Form1 form;
  click(form.cmdOnOff);
  EXPECT_EQ(form.txtOut.text(), "4,9805 V");
  click(form.cmdOnOff);
  EXPECT_EQ(form.txtOut.text(), "0,0 V");
}

}  // namespace
}  // namespace korva::labs::analog_switch
