// A lab program on an I2C adapter: light_meter's window with the board control
// that loads this build from its own folder, as the launcher's library folder
// holds it, and the tests' adapter service on the virtual board.
#include <QTest>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "fake_adapter.h"
#include "korva/labs/lab_test.h"
#include "korva/testing/environment.h"
#include "light_meter/form1.h"

namespace korva::i2cdevtest {
namespace {

namespace fs = std::filesystem;

class LightMeterOnAnAdapter : public korva::testing::LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    const fs::path folder = korva::testing::make_temp_folder("i2c");
    fs::copy_file(KORVA_SOLO_CONTROL, folder / "libKorvalab.so");
    fs::copy_file(KORVA_I2CDEV_DRIVER, folder / "libKorva_i2c.so");
    korva::testing::register_control(folder / "libKorvalab.so");
    ASSERT_EQ(setenv("KORVA_I2C_DEVICE", "/dev/i2c-1", 1), 0);
  }
};

TEST_F(LightMeterOnAnAdapter, EachTickShowsTheCountReadOverTheAdapter) {
  labs::light_meter::Form1 form;
  QTest::mouseClick(form.Command1.widget(), Qt::LeftButton);
  for (std::uint8_t count : {99, 0, 255}) {
    board().set_input(sim::Input::Light, count);
    form.Timer1.tick();
    EXPECT_EQ(form.Text1.text(), QString::number(count));
    std::vector<std::string> transfers;
    for (const Transfer& t : take_transfers()) transfers.push_back(describe(t));
    EXPECT_EQ(transfers, (std::vector<std::string>{"W48[44]", "R48x5"}));
  }
}

}  // namespace
}  // namespace korva::i2cdevtest
