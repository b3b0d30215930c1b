// ohm_reader on the virtual board: the worked table of counts and resistances.
#include <gtest/gtest.h>

#include "korva/labs/lab_test.h"
#include "korva/labs/window_checks.h"
#include "ohm_reader/form1.h"

namespace korva::labs::ohm_reader {
namespace {

using sim::Input;
using korva::testing::LabTest;

class OhmReader : public LabTest {
 protected:
};
class GermanLocale : public OhmReader {};

TEST_F(OhmReader, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Read R Ch");
  EXPECT_EQ(form.size(), forms::to_pixels({0, 0, 4935, 4935}).size());
  korva::testing::expect_texts_fit(form);
  korva::testing::expect_places(form, {{"List1", {120, 120, 3375, 4680}},
                             {"Command1", {3600, 4320, 1215, 495}}});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"List1", "Command1"}));
  EXPECT_EQ(form.Command1.caption(), "Command1");
}

TEST_F(OhmReader, EachClickAddsTheCountAndItsResistance) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.focusWidget(), form.List1.widget());
  struct Case {
    std::uint8_t count;
    const char* item;
  };
  const Case cases[] = {
      {0, "0 = 0 Ohms"},
      {1, "1 = 3.92156862745098 Ohms"},
      {2, "2 = 7.8740157480315 Ohms"},
      {9, "9 = 36.4372469635627 Ohms"},  // the steps' rounding, not the closed form's 628
      {128, "128 = 1000 Ohms"},
      {253, "253 = 84333.3333333333 Ohms"},
      {254, "254 = 127000 Ohms"},
      {255, "255 = 255000 Ohms"},
      {255, "255 = 255000 Ohms"},  // repeated readings are not merged
  };
  for (const Case& c : cases) {
    board().set_input(Input::R, c.count);
    click(form.Command1);
  }
  ASSERT_EQ(form.List1.list_count(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < form.List1.list_count(); ++i) EXPECT_EQ(form.List1.list(i), cases[i].item);
}

TEST_F(GermanLocale, TheResistanceTakesTheDecimalComma) {
  ASSERT_EQ(QLocale::system().decimalPoint(), ",");
  Form1 form;
  board().set_input(Input::R, 1);
  click(form.Command1);
  board().set_input(Input::R, 253);
  click(form.Command1);
  EXPECT_EQ(form.List1.list(0), "1 = 3,92156862745098 Ohms");
  EXPECT_EQ(form.List1.list(1), "253 = 84333,3333333333 Ohms");
}

}  // namespace
}  // namespace korva::labs::ohm_reader
