// Every transaction of the bus driver against the virtual board. This program
// links the virtual libio.so, so the driver's PortOut/PortIn are the board's.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "board_state.h"
#include "c_calls.h"
#include "korva/korva_i2c.h"
#include "korva/testing/board_memory.h"
#include "korva/sim/board.h"
#include "sim_test_support.h"

namespace korva::sim::testing {
namespace {

class DriverOnBoard : public OwnBoard {
 protected:
  void SetUp() override {
    OwnBoard::SetUp();
    board_ = std::make_unique<Board>(Board::attach(kBase));
    for (int i = 0; i < kInputCount; ++i) board_->set_input(static_cast<Input>(i), counts_[i]);
  }
  Board& board() { return *board_; }

  struct Scan {
    std::uint8_t first;
    std::uint8_t in[4];
  };
  // The board control's scan of one chip.
  static Scan scan(std::uint32_t chip) {
    KORVA_Write(kBase, chip, 0x44);
    Scan s{};
    s.first = AD_Read(kBase, chip);
    for (int i = 0; i < 3; ++i) s.in[i] = AD_Next(kBase, chip);
    s.in[3] = AD_Last(kBase, chip);
    return s;
  }

  const std::uint8_t counts_[kInputCount] = {11, 22, 33, 44, 155, 166, 177, 188};
  std::unique_ptr<Board> board_;
};

TEST_F(DriverOnBoard, CheckFindsPresentConvertersOnly) {
  EXPECT_EQ(KORVA_Check(kBase, 0), 1u);
  EXPECT_EQ(KORVA_Check(kBase, 1), 1u);
  EXPECT_EQ(KORVA_Check(kBase, 2), 0u) << "nothing at 0x94";
  board().set_absent(1, true);
  EXPECT_EQ(KORVA_Check(kBase, 1), 0u);
  EXPECT_EQ(KORVA_Check(kBase, 0), 1u);
  EXPECT_TRUE(board().sda() && board().scl()) << "idle after the stop";
}

TEST_F(DriverOnBoard, ScanGivesThePreviousConversionThenInputsZeroToThree) {
  for (std::uint32_t chip : {0u, 1u}) {
    const Scan s = scan(chip);
    EXPECT_EQ(s.first, 0x80) << "power-on conversion of chip " << chip;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.in[i], counts_[chip * 4 + i]) << chip << " " << i;
  }
  board().set_input(Input::Light, 99);
  const Scan again = scan(0);
  EXPECT_EQ(again.first, counts_[0]) << "converted while the last byte went out";
  EXPECT_EQ(again.in[1], 99);
}

TEST_F(DriverOnBoard, AfterAdLastTheNextStartIsARepeatedStart) {
  scan(0);
  EXPECT_FALSE(board().scl()) << "AD_Last leaves the transfer open";
  EXPECT_TRUE(board().sda());
  const auto starts = board().transactions();
  EXPECT_EQ(KORVA_Check(kBase, 1), 1u);
  EXPECT_EQ(board().transactions(), starts + 1);
  EXPECT_EQ(scan(1).in[2], counts_[6]);
}

TEST_F(DriverOnBoard, DaWriteAndDaNextSetTheOutput) {
  EXPECT_EQ(DA_Write(kBase, 1, 0x44, 200), 1u);
  EXPECT_EQ(board().output(1), 200);
  EXPECT_TRUE(board().output_enabled(1));
  EXPECT_EQ(DA_Next(kBase, 0, 0, 7), 1u);
  EXPECT_EQ(board().output(1), 7);
  EXPECT_EQ(board().output(0), 0);
  // A later transaction, and the output stays.
  EXPECT_EQ(scan(1).in[0], counts_[4]);
  EXPECT_EQ(board().output(1), 7);

  board().set_absent(0, true);
  EXPECT_EQ(DA_Write(kBase, 0, 0x44, 50), 0u);
  EXPECT_EQ(board().output(0), 0);
}

TEST_F(DriverOnBoard, KorvaReadReturnsTheThirdByte) {
  KORVA_Write(kBase, 1, 0x44);
  // 0x80 (power-on), then ext1, then ext2.
  EXPECT_EQ(KORVA_Read(kBase, 1), counts_[5]);
  EXPECT_TRUE(board().sda() && board().scl());
  // Without auto-increment the same channel every time.
  KORVA_Write(kBase, 0, 0x03);
  EXPECT_EQ(KORVA_Read(kBase, 0), counts_[3]);
}

TEST_F(DriverOnBoard, ChipEightReachesChipZero) {
  EXPECT_EQ(KORVA_Check(kBase, 8), 1u);
  EXPECT_EQ(DA_Write(kBase, 8, 0x44, 123), 1u);
  EXPECT_EQ(board().output(0), 123);
  EXPECT_EQ(scan(8).in[3], counts_[3]);
  board().set_absent(0, true);
  EXPECT_EQ(KORVA_Check(kBase, 8), 0u);
}

TEST_F(DriverOnBoard, SdaHeldLowGoesUndetected) {
  board().set_sda_held_low(true);
  EXPECT_EQ(KORVA_Check(kBase, 5), 1u) << "a held line reads as an acknowledge";
  const Scan s = scan(0);
  EXPECT_EQ(s.in[0], 0);
  EXPECT_EQ(s.in[3], 0);
  board().set_sda_held_low(false);
  EXPECT_EQ(KORVA_Check(kBase, 5), 0u);
  EXPECT_EQ(scan(0).in[2], counts_[2]);
}

TEST_F(DriverOnBoard, AnotherPortIsAnErrorNamingItsAddress) {
  try {
    KORVA_Check(956, 0);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("0x3BE"), std::string::npos) << e.what();
  }
  EXPECT_EQ(board().transactions(), 0u);
}

TEST_F(DriverOnBoard, KorvasimPortChoosesTheBoard) {
  setenv("KORVASIM_PORT", "0x3BC", 1);  // before the first access of this process
  Board other = Board::attach(956);
  other.set_input(Input::V, 201);
  EXPECT_EQ(KORVA_Check(956, 0), 1u);
  KORVA_Write(956, 0, 0x03);  // input 3, no auto-increment
  EXPECT_EQ(KORVA_Read(956, 0), 201);
  EXPECT_EQ(board().transactions(), 0u) << "the board at 888 was not touched";
  remove_board(956);
}

TEST_F(DriverOnBoard, ABadKorvasimPortIsReported) {
  setenv("KORVASIM_PORT", "lpt1", 1);
  try {
    KORVA_Check(kBase, 0);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("KORVASIM_PORT=lpt1"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace korva::sim::testing

namespace korva::sim::testing {
namespace {

// Each export of the port build with the board's memory damaged (its lock of a
// kind it was not made with), every port access failing: called from C frames
// that no C++ exception can pass, each says its error on standard error, sets
// errno and returns what the idle bus gives (255 for a read, 0 for an
// acknowledge) instead of ending the program; called from C++, each raises its
// error to the caller, the range-check error as std::range_error.
TEST_F(DriverOnBoard, EachExportWithDamagedMemoryReturnsItsErrorToCAndRaisesItToCpp) {
  EXPECT_THROW(KORVA_Check(kBase, 200), std::range_error);
  BoardState* s = korva::testing::map_board(kBase);
  ASSERT_NE(s, nullptr);
  s->mutex.__data.__kind = 0;
  munmap(s, sizeof(BoardState));
  EXPECT_EXIT(
      {
        std::fprintf(stderr, "%s\n", korva_c_calls_made().c_str());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      "libKorva_i2c.so: KORVA_Read: cannot use the virtual board .* its memory is damaged .*"
      "KORVA_Check 0 Invalid argument; KORVA_Write 0 Invalid argument; KORVA_Read 255 Invalid argument; "
      "AD_Read 255 Invalid argument; AD_Next 255 Invalid argument; AD_Last 255 Invalid argument; "
      "DA_Write 0 Invalid argument; DA_Next 0 Invalid argument; AD_Block 0 Invalid argument; "
      "SLAVE_ACK 0 Invalid argument; I2C_Start 0 Invalid argument; I2C_WriteByte 0 Invalid argument; "
      "I2C_ReadByte 255 Invalid argument; I2C_MACK 0 Invalid argument; I2C_ACK 0 Invalid argument; "
      "I2C_Stop 0 Invalid argument; Inp32 255 Invalid argument; Out32 0 Invalid argument; "
      "KORVA_Version 1100 Success; KORVA_Check of chip 200 0 Invalid argument;");
  for (const auto& call : std::initializer_list<std::function<void()>>{
           [] { KORVA_Read(kBase, 0); }, [] { AD_Read(kBase, 0); }, [] { DA_Write(kBase, 0, 0x44, 1); },
           [] { I2C_Start(kBase); }, [] { Inp32(kBase + 2); }}) {
    EXPECT_THROW(call(), std::runtime_error);
  }
}

}  // namespace
}  // namespace korva::sim::testing
