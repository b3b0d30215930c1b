// A driver library without one of its functions, end to end: light_meter's first
// reading shows the unhandled-error box naming the missing function, and the
// program ends with status 1, having shown nothing. (A driver library that is
// missing altogether: labs/light_meter/tests, AFailingReadEndsTheTickBeforeAnythingIsShown.)
#include <QTest>
#include <gtest/gtest.h>

#include "korva/forms/message_box.h"
#include "korva/testing/control_fixture.h"
#include "korva/testing/environment.h"
#include "korva/testing/fake_driver.h"
#include "light_meter/form1.h"

korva::testing::FakeDriverState korva_fake_driver_state{};  // the stand-in driver records its calls here

namespace korva::faults {
namespace {

using labs::light_meter::Form1;

TEST(DriverFaults, ADriverWithoutAFunctionEndsTheProgramAtTheFirstReading) {
  korva::testing::isolate();
  korva::testing::control_folder("driver-without-ad-read", korva::testing::fake_driver_without_ad_read());
  Form1 form;
  forms::BoxWatcher boxes;
  QTest::mouseClick(form.Command1.widget(), Qt::LeftButton);
  form.Timer1.tick();
  ASSERT_EQ(boxes.seen().size(), 1u);
  const QString text = boxes.seen()[0].text;
  EXPECT_TRUE(text.startsWith("Run-time error '453':")) << text.toStdString();
  EXPECT_TRUE(text.contains("AD_Read")) << text.toStdString();
  EXPECT_EQ(boxes.exit_status(), 1);
  EXPECT_EQ(form.Text1.text(), "");
}

}  // namespace
}  // namespace korva::faults
