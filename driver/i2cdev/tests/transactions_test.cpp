// Every transaction of the I2C build against the virtual board: this program
// links the tests' adapter service, so each transfer the driver asks for is made
// bit by bit on the board's lines and answered by the board's converter model,
// the same model that judges the port driver.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_adapter.h"
#include "korva/i2cdev.h"
#include "korva/korva_i2c.h"
#include "korva/sim/board.h"
#include "korva/testing/environment.h"

namespace korva::i2cdevtest {
namespace {

constexpr std::uint32_t kPort = 888;

std::vector<std::string> Described(const std::vector<Transfer>& transfers) {
  std::vector<std::string> out;
  for (const Transfer& t : transfers) out.push_back(describe(t));
  return out;
}

// The message of the exception a call raises, or "(no error)".
template <class Error>
std::string Failure(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& error) {
    return error.what();
  } catch (const std::exception& error) {
    return std::string("(another kind of error) ") + error.what();
  }
  return "(no error)";
}

class OnAnAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    ASSERT_EQ(setenv("KORVA_I2C_DEVICE", "/dev/i2c-1", 1), 0);
    board_ = std::make_unique<sim::Board>(sim::Board::attach(kBoardPort));
    for (int i = 0; i < sim::kInputCount; ++i) board().set_input(static_cast<sim::Input>(i), counts_[i]);
  }
  sim::Board& board() { return *board_; }

  // The board control's scan of one chip.
  static std::vector<std::uint8_t> Scan(std::uint32_t chip) {
    KORVA_Write(kPort, chip, 0x44);
    std::vector<std::uint8_t> bytes{AD_Read(kPort, chip)};
    for (int i = 0; i < 3; ++i) bytes.push_back(AD_Next(kPort, chip));
    bytes.push_back(AD_Last(kPort, chip));
    return bytes;
  }
  std::vector<std::uint8_t> Inputs(int chip, std::uint8_t first) const {
    return {first, counts_[chip * 4], counts_[chip * 4 + 1], counts_[chip * 4 + 2], counts_[chip * 4 + 3]};
  }

  const std::uint8_t counts_[sim::kInputCount] = {11, 22, 33, 44, 155, 166, 177, 188};
  std::unique_ptr<sim::Board> board_;
};

// Each call on a fresh board: the one transfer it makes and what it returns.
TEST_F(OnAnAdapter, EachTransactionIsOneTransfer) {
  struct Case {
    const char* name;
    std::function<std::uint32_t()> call;
    const char* transfer;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"check chip 0", [] { return KORVA_Check(kPort, 0); }, "W48[]", 1},
      {"check chip 1", [] { return KORVA_Check(kPort, 1); }, "W49[]", 1},
      {"check where no chip is", [] { return KORVA_Check(kPort, 2); }, "W4A[]", 0},
      {"chip 8 is chip 0", [] { return KORVA_Check(kPort, 8); }, "W48[]", 1},
      {"chip 127", [] { return KORVA_Check(kPort, 127); }, "W7F[]", 0},
      {"only the low 8 bits of chip", [] { return KORVA_Check(kPort, 0x101); }, "W49[]", 1},
      {"only the low 16 bits of port", [] { return KORVA_Check(0x10000 | kPort, 0); }, "W48[]", 1},
      {"write one byte", [] { KORVA_Write(kPort, 1, 0x44); return 0u; }, "W49[44]", 0},
      // Power-on control byte 0: input 0 without auto-increment.
      {"read three bytes", [] { return std::uint32_t{KORVA_Read(kPort, 1)}; }, "R49x3", 155},
      {"output", [] { return DA_Write(kPort, 1, 0x44, 200); }, "W49[44 C8 C8]", 1},
      {"scan read ahead", [] { return std::uint32_t{AD_Read(kPort, 0)}; }, "R48x5", 0x80},
  };
  for (const Case& c : cases) {
    board().reset();
    for (int i = 0; i < sim::kInputCount; ++i) board().set_input(static_cast<sim::Input>(i), counts_[i]);
    EXPECT_EQ(c.call(), c.result) << c.name;
    EXPECT_EQ(Described(take_transfers()), std::vector<std::string>{c.transfer}) << c.name;
  }
}

TEST_F(OnAnAdapter, ScanGivesThePreviousConversionThenInputsZeroToThree) {
  for (std::uint32_t chip : {0u, 1u}) {
    EXPECT_EQ(Scan(chip), Inputs(static_cast<int>(chip), 0x80)) << "chip " << chip;
    const std::string address = chip == 0 ? "48" : "49";
    EXPECT_EQ(Described(take_transfers()), (std::vector<std::string>{"W" + address + "[44]", "R" + address + "x5"}));
  }
  board().set_input(sim::Input::Light, 99);
  const std::vector<std::uint8_t> again = Scan(0);
  EXPECT_EQ(again[0], counts_[0]) << "converted while the last byte went out";
  EXPECT_EQ(again[2], 99);
}

// Bytes beyond the read-ahead come from one-byte transfers; on the converter
// they are the bytes one long read gives.
TEST_F(OnAnAdapter, ReadingFurtherGivesWhatOneLongReadGives) {
  KORVA_Write(kPort, 0, 0x44);
  std::uint8_t control = 0x44;
  std::vector<std::uint8_t> separate{AD_Read(kPort, 0)};
  for (int i = 0; i < 7; ++i) separate.push_back(AD_Next(kPort, 0));
  separate.push_back(AD_Last(kPort, 0));
  EXPECT_EQ(Described(take_transfers()),
            (std::vector<std::string>{"W48[44]", "R48x5", "R48x1", "R48x1", "R48x1", "R48x1"}));

  board().reset();
  for (int i = 0; i < sim::kInputCount; ++i) board().set_input(static_cast<sim::Input>(i), counts_[i]);
  std::vector<std::uint8_t> one(separate.size());
  i2c_msg write{0x48, 0, 1, &control};
  i2c_msg read{0x48, I2C_M_RD, static_cast<std::uint16_t>(one.size()), one.data()};
  ASSERT_EQ(i2cdev_transfer(0, &write, 1), 0);
  ASSERT_EQ(i2cdev_transfer(0, &read, 1), 0);
  EXPECT_EQ(separate, one);
  EXPECT_EQ(separate[5], counts_[0]) << "the auto-increment wraps to input 0";
}

// The next transaction ends the read on the bus, and AD_Last ends it early.
TEST_F(OnAnAdapter, AReadAheadLeftUnreadIsDropped) {
  struct Case {
    const char* name;
    std::function<void()> between;
  };
  const Case cases[] = {
      {"a presence test", [] { KORVA_Check(kPort, 1); }},
      {"an output", [] { DA_Write(kPort, 1, 0x44, 9); }},
      {"the read's own end", [] { AD_Last(kPort, 0); }},
      {"a failed transaction", [] { EXPECT_THROW(KORVA_Write(kPort, 128, 0x44), std::range_error); }},
  };
  for (const Case& c : cases) {
    AD_Read(kPort, 0);
    c.between();
    take_transfers();
    EXPECT_EQ(AD_Next(kPort, 0), 0xFF) << c.name;
    EXPECT_EQ(AD_Last(kPort, 0), 0xFF) << c.name;
    EXPECT_TRUE(take_transfers().empty()) << c.name << ": nothing is sending";
  }
  EXPECT_EQ(AD_Next(kPort, 0), 0xFF);
  EXPECT_EQ(DA_Next(kPort, 0, 0, 5), 0u);
  EXPECT_TRUE(take_transfers().empty());
}

TEST_F(OnAnAdapter, OutputsReachTheirChips) {
  EXPECT_EQ(DA_Write(kPort, 1, 0x44, 200), 1u);
  EXPECT_EQ(board().output(1), 200);
  EXPECT_TRUE(board().output_enabled(1));
  EXPECT_EQ(DA_Next(kPort, 0, 0, 7), 1u) << "chip and control ignored";
  EXPECT_EQ(board().output(1), 7);
  EXPECT_EQ(board().output(0), 0);
  EXPECT_EQ(Described(take_transfers()), (std::vector<std::string>{"W49[44 C8 C8]", "W49[44 07]"}));
  // A later transaction ends the write: the output stays, DA_Next reaches nobody.
  EXPECT_EQ(Scan(1), Inputs(1, 0x80));
  EXPECT_EQ(DA_Next(kPort, 1, 0x44, 50), 0u);
  EXPECT_EQ(board().output(1), 7);
  EXPECT_EQ(DA_Write(kPort, 8, 0x44, 123), 1u) << "chip 8 is chip 0";
  EXPECT_EQ(board().output(0), 123);
}

// DA_Next continues only an open write: while a scan's read is open the chip is
// sending, and a control byte sent to it would switch its output off.
TEST_F(OnAnAdapter, AnOutputStepDuringAReadReachesNobody) {
  DA_Write(kPort, 0, 0x44, 60);
  AD_Read(kPort, 0);
  take_transfers();
  EXPECT_EQ(DA_Next(kPort, 0, 0x44, 5), 0u);
  EXPECT_TRUE(take_transfers().empty());
  EXPECT_EQ(board().output(0), 60);
  EXPECT_TRUE(board().output_enabled(0));
}

// As on the port: no answer where a converter is missing, never an error.
TEST_F(OnAnAdapter, AbsentConvertersReadAsTheUndrivenLine) {
  DA_Write(kPort, 0, 0x44, 60);
  board().set_absent(0, true);
  EXPECT_EQ(KORVA_Check(kPort, 0), 0u);
  EXPECT_EQ(Scan(0), std::vector<std::uint8_t>(5, 0xFF));
  EXPECT_EQ(KORVA_Read(kPort, 0), 0xFF);
  EXPECT_EQ(DA_Write(kPort, 0, 0x44, 61), 0u);
  EXPECT_EQ(DA_Next(kPort, 0, 0x44, 62), 0u);
  EXPECT_EQ(board().output(0), 60);
  EXPECT_EQ(KORVA_Check(kPort, 1), 1u);
  EXPECT_EQ(Scan(1), Inputs(1, 0x80));
  board().set_absent(1, true);
  EXPECT_EQ(KORVA_Check(kPort, 1), 0u);
  EXPECT_EQ(Scan(1), std::vector<std::uint8_t>(5, 0xFF));
}

// Bad chips and bases fail as on the port, and no transfer is made.
TEST_F(OnAnAdapter, RangeCheckErrors) {
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"check chip 128", [] { KORVA_Check(kPort, 128); }},
      {"write chip 255", [] { KORVA_Write(kPort, 255, 0x44); }},
      {"read chip 0x1FF", [] { KORVA_Read(kPort, 0x1FF); }},
      {"scan chip 200", [] { AD_Read(kPort, 200); }},
      {"output chip 128", [] { DA_Write(kPort, 128, 0x44, 1); }},
      {"check at 0xFFFE", [] { KORVA_Check(0xFFFE, 0); }},
      {"scan at 0xFFFF", [] { AD_Read(0xFFFF, 0); }},
      {"next at 0xFFFF", [] { AD_Next(0xFFFF, 0); }},
      {"last at 0xFFFE", [] { AD_Last(0xFFFE, 0); }},
      {"output next at 0xFFFF", [] { DA_Next(0xFFFF, 0, 0, 1); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Failure<std::range_error>(c.call), "Range check error") << c.name;
    EXPECT_TRUE(take_transfers().empty()) << c.name;
  }
}

TEST_F(OnAnAdapter, BitLevelExportsAreNotAvailable) {
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"SLAVE_ACK", [] { SLAVE_ACK(kPort); }},         {"I2C_Stop", [] { I2C_Stop(kPort); }},
      {"I2C_Start", [] { I2C_Start(kPort); }},         {"I2C_WriteByte", [] { I2C_WriteByte(kPort, 0x90); }},
      {"I2C_ReadByte", [] { I2C_ReadByte(kPort); }},   {"I2C_MACK", [] { I2C_MACK(kPort); }},
      {"I2C_ACK", [] { I2C_ACK(kPort); }},             {"Inp32", [] { Inp32(0x379); }},
      {"Out32", [] { Out32(0x37A, 0x04); }},
  };
  for (const Case& c : cases) {
    const std::string message = Failure<std::logic_error>(c.call);
    EXPECT_EQ(message.rfind(std::string("not available on an I2C adapter: ") + c.name + " ", 0), 0u) << message;
  }
  EXPECT_TRUE(take_transfers().empty());
  EXPECT_TRUE(opened().empty());
}

TEST_F(OnAnAdapter, VersionNeedsNoAdapter) {
  ASSERT_EQ(unsetenv("KORVA_I2C_DEVICE"), 0);
  EXPECT_EQ(KORVA_Version(), 1100);
  EXPECT_TRUE(opened().empty());
}

// The launcher's variable is outside input: only a plain path under /dev.
TEST_F(OnAnAdapter, TheDeviceComesFromTheLaunchersVariable) {
  const std::string unset =
      "no I2C adapter is named for the board at 0x378: KORVA_I2C_DEVICE is not set (start the program through "
      "the launcher with the board setting i2c DEVICE, e.g. i2c /dev/i2c-1)";
  auto refused = [](const std::string& shown) {
    return "no I2C adapter for the board at 0x378: KORVA_I2C_DEVICE=" + shown +
           " is not a device path under /dev (name the adapter's node, e.g. /dev/i2c-1)";
  };
  struct Case {
    const char* value;  // nullptr: not set
    std::string message;
  };
  const Case cases[] = {
      {nullptr, unset},
      {"", unset},
      {"i2c-1", refused("i2c-1")},
      {"/tmp/i2c-1", refused("/tmp/i2c-1")},
      {"/dev/../tmp/i2c-1", refused("/dev/../tmp/i2c-1")},
      {"/dev/./i2c-1", refused("/dev/./i2c-1")},
      {"/dev//i2c-1", refused("/dev//i2c-1")},
      {"/dev/", refused("/dev/")},
      {"/dev/i2c-1\n; rm", refused("/dev/i2c-1???rm")},
      {"/devices/i2c-1", refused("/devices/i2c-1")},
  };
  for (const Case& c : cases) {
    if (c.value == nullptr) {
      ASSERT_EQ(unsetenv("KORVA_I2C_DEVICE"), 0);
    } else {
      ASSERT_EQ(setenv("KORVA_I2C_DEVICE", c.value, 1), 0);
    }
    EXPECT_EQ(Failure<std::runtime_error>([] { KORVA_Check(kPort, 0); }), c.message) << (c.value ? c.value : "unset");
  }
  EXPECT_TRUE(opened().empty());

  // A failed open keeps nothing; an open adapter serves every later transaction.
  ASSERT_EQ(setenv("KORVA_I2C_DEVICE", "/dev/i2c-7", 1), 0);
  fail_next_open(ENOENT);
  EXPECT_EQ(Failure<std::runtime_error>([] { KORVA_Check(kPort, 0); }),
            "no I2C adapter for the board at 0x378: /dev/i2c-7 does not exist (load the i2c-dev kernel module: "
            "modprobe i2c-dev; i2cdetect -l lists the adapters)");
  EXPECT_EQ(KORVA_Check(956, 0), 1u);
  EXPECT_EQ(Scan(1), Inputs(1, 0x80));
  EXPECT_EQ(opened(), (std::vector<std::string>{"/dev/i2c-7", "/dev/i2c-7"}));
}

TEST_F(OnAnAdapter, AnAdapterWithoutPlainTransfersIsRefused) {
  set_functions(I2C_FUNC_SMBUS_QUICK | I2C_FUNC_SMBUS_BYTE);
  EXPECT_EQ(Failure<std::runtime_error>([] { AD_Read(632, 0); }),
            "cannot use the I2C adapter for the board at 0x278: /dev/i2c-1 makes only SMBus commands, not plain "
            "I2C transfers (use an adapter that makes I2C transfers, e.g. a Raspberry Pi's own bus or an MCP2221)");
  EXPECT_EQ(closes(), 1);
  EXPECT_TRUE(take_transfers().empty());
}

// A missing acknowledge is an answer; other failures raise the device's message
// and close the adapter.
TEST_F(OnAnAdapter, AdapterFailuresAreRaisedWithTheDevicesMessage) {
  fail_next_transfer(ENXIO);
  EXPECT_EQ(KORVA_Check(kPort, 0), 0u);
  fail_next_transfer(EREMOTEIO);
  EXPECT_EQ(DA_Write(kPort, 0, 0x44, 1), 0u);
  fail_next_transfer(ENXIO);
  EXPECT_EQ(AD_Read(kPort, 1), 0xFF);
  EXPECT_EQ(AD_Last(kPort, 1), 0xFF);

  struct Case {
    int error;
    const char* advice;
  };
  const Case cases[] = {
      {ETIMEDOUT, "(the bus is held or disturbed: check the wiring, the pull-up resistors and that no other "
                  "master drives the bus)"},
      {EAGAIN, "(the bus is held or disturbed: check the wiring, the pull-up resistors and that no other "
               "master drives the bus)"},
      {EIO, "(check the adapter and the wiring)"},
      {EOPNOTSUPP, "(the adapter cannot make this transfer)"},
      {ENODEV, "(the adapter has gone: plug it in again)"},
  };
  for (const Case& c : cases) {
    fail_next_transfer(c.error);
    EXPECT_EQ(Failure<std::runtime_error>([] { KORVA_Write(kPort, 1, 0x44); }),
              "the I2C adapter /dev/i2c-1 failed a transfer to 0x49 for the board at 0x378: " +
                  std::string(std::strerror(c.error)) + " " + c.advice);
  }
  EXPECT_EQ(closes(), 5) << "each failure closes the adapter";
  EXPECT_EQ(opened().size(), 5u) << "and the next transaction opens it again";
  EXPECT_EQ(KORVA_Check(kPort, 1), 1u);
  EXPECT_EQ(opened().size(), 6u);
}

}  // namespace
}  // namespace korva::i2cdevtest
