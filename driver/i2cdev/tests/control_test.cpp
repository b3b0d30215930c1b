// The board control on an I2C adapter: the control created by ProgID from a
// folder where the I2C build is installed beside it as libKorva_i2c.so, as a
// launcher's library folder holds it, and the tests' adapter service linked into
// this program, so every transfer reaches the virtual board's converters.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fake_adapter.h"
#include "korva/automation/control_site.h"
#include "korva/automation/create.h"
#include "korva/automation/runtime_error.h"
#include "korva/control/korva_members.h"
#include "korva/sim/board.h"
#include "korva/testing/environment.h"

namespace ka = korva::automation;
namespace kc = korva::control;
namespace ks = korva::sim;
namespace fs = std::filesystem;
using ka::Variant;

namespace korva::i2cdevtest {
namespace {

class ControlOnAnAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    const fs::path folder = korva::testing::make_temp_folder("i2c");
    fs::copy_file(KORVA_SOLO_CONTROL, folder / "libKorvalab.so");
    fs::copy_file(KORVA_I2CDEV_DRIVER, folder / "libKorva_i2c.so");
    korva::testing::register_control(folder / "libKorvalab.so");
    ASSERT_EQ(setenv("KORVA_I2C_DEVICE", "/dev/i2c-1", 1), 0);
    korva = ka::create_control(kc::kProgId, &site);
    korva->init_properties();
  }
  ka::PlainSite site;
  ka::ControlHandle korva;
};

TEST_F(ControlOnAnAdapter, EveryInputOfBothChipsIsReadInTwoTransfers) {
  auto board = ks::Board::attach(kBoardPort);
  const std::uint8_t counts[8] = {0, 255, 17, 128, 200, 1, 99, 254};
  for (int i = 0; i < 8; ++i) board.set_input(static_cast<ks::Input>(i), counts[i]);
  for (int channel = 1; channel <= 8; ++channel) {
    EXPECT_EQ(korva->get(kc::channel_dispid(channel)), Variant(counts[channel - 1])) << channel;
    const std::string address = channel <= 4 ? "48" : "49";
    std::vector<std::string> transfers;
    for (const Transfer& t : take_transfers()) transfers.push_back(describe(t));
    EXPECT_EQ(transfers, (std::vector<std::string>{"W" + address + "[44]", "R" + address + "x5"})) << channel;
  }
  board.set_input(ks::Input::V, 11);
  EXPECT_EQ(korva->get(kc::dispid::Ch_V), Variant(std::uint8_t{11})) << "a fresh scan at every read";
}

TEST_F(ControlOnAnAdapter, AnalogOutputsReachTheirChips) {
  auto board = ks::Board::attach(kBoardPort);
  korva->put(kc::dispid::AnalogOutCh1, Variant(128));
  EXPECT_EQ(board.output(0), 128);
  EXPECT_EQ(board.output(1), 0);
  korva->put(kc::dispid::AnalogOutCh2, Variant("255"));
  EXPECT_EQ(board.output(1), 255);
  EXPECT_TRUE(board.output_enabled(0));
  EXPECT_TRUE(board.output_enabled(1));
}

TEST_F(ControlOnAnAdapter, OnlineWithTwoOneAndNoConverters) {
  auto board = ks::Board::attach(kBoardPort);
  struct Case {
    bool absent0, absent1, online;
  };
  for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{false, true, true},
                       Case{true, true, false}}) {
    board.set_absent(0, c.absent0);
    board.set_absent(1, c.absent1);
    EXPECT_EQ(korva->get(kc::dispid::Online), Variant(c.online)) << c.absent0 << c.absent1;
  }
  EXPECT_EQ(korva->get(kc::dispid::Ch_Ext4), Variant(std::uint8_t{0xFF})) << "the undriven line";
  EXPECT_EQ(site.message_count(), 0);
}

// The adapter's errors reach the caller of the property unchanged.
TEST_F(ControlOnAnAdapter, AdapterErrorsReachTheCaller) {
  ASSERT_EQ(unsetenv("KORVA_I2C_DEVICE"), 0);
  try {
    korva->get(kc::dispid::Ch_Light);
    FAIL() << "no error";
  } catch (const ka::RuntimeError& e) {
    FAIL() << "turned into a run-time error: " << e.description();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("KORVA_I2C_DEVICE is not set"), std::string::npos) << e.what();
  }
  ASSERT_EQ(setenv("KORVA_I2C_DEVICE", "/dev/i2c-1", 1), 0);
  EXPECT_EQ(korva->get(kc::dispid::Online), Variant(true));
}

}  // namespace
}  // namespace korva::i2cdevtest

namespace korva::i2cdevtest {
namespace {

// A transfer the adapter fails, at the control byte or at the scan: Device
// unavailable (68) with the adapter's message, and the next reading goes on.
TEST_F(ControlOnAnAdapter, AFailedTransferIsDeviceUnavailable) {
  auto board = ks::Board::attach(kBoardPort);
  board.set_input(ks::Input::Light, 77);
  for (const int at : {1, 2}) {
    for (const int error : {ENODEV, EIO, ETIMEDOUT}) {
      SCOPED_TRACE(std::string(std::strerror(error)) + " at transfer " + std::to_string(at));
      if (at == 1) fail_next_transfer(error);
      if (at == 2) fail_transfer_after_next(error);
      try {
        korva->get(kc::dispid::Ch_Light);
        ADD_FAILURE() << "no error";
      } catch (const ka::RuntimeError& e) {
        EXPECT_EQ(e.number(), ka::err::DeviceUnavailable);
        const std::string expected = "Device unavailable: the I2C adapter /dev/i2c-1 failed a transfer to 0x48 for "
                                     "the board at 0x378: " + std::string(std::strerror(error));
        EXPECT_EQ(e.description().substr(0, expected.size()), expected);
      }
      EXPECT_EQ(korva->get(kc::dispid::Ch_Light), Variant(std::uint8_t{77}));
    }
  }
}

}  // namespace
}  // namespace korva::i2cdevtest
