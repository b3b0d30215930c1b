// Patch wires on the virtual board, driven as a program drives them: outputs set
// and inputs read through the bus driver's transactions.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "korva/korva_i2c.h"
#include "korva/sim/board.h"
#include "sim_test_support.h"

namespace korva::sim::testing {
namespace {

double now_s() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class WireTest : public OwnBoard {
 protected:
  void SetUp() override {
    OwnBoard::SetUp();
    board_ = std::make_unique<Board>(Board::attach(kBase));
  }
  Board& board() { return *board_; }

  // Input `in` (0..3) of `chip`, read as the board control reads it: a scan.
  static std::uint8_t read(std::uint32_t chip, int in) {
    KORVA_Write(kBase, chip, 0x44);
    AD_Read(kBase, chip);
    std::uint8_t got[4];
    for (int i = 0; i < 3; ++i) got[i] = AD_Next(kBase, chip);
    got[3] = AD_Last(kBase, chip);
    return got[in];
  }
  static void set_output(std::uint32_t chip, std::uint8_t value, std::uint8_t control = 0x44) {
    DA_Write(kBase, chip, control, value);
  }

  std::unique_ptr<Board> board_;
};

TEST_F(WireTest, ADirectWireReadsTheOutputAndUnwiringGivesTheInputBack) {
  board().set_input(Input::V, 77);
  board().set_input(Input::Ext2, 66);
  board().wire(Input::V, Wire{0, 0.0});
  board().wire(Input::Ext2, Wire{1, 0.0});
  for (std::uint8_t value : {0, 1, 128, 200, 255}) {
    set_output(0, value);
    set_output(1, static_cast<std::uint8_t>(255 - value));
    EXPECT_EQ(read(0, 3), value);
    EXPECT_EQ(read(1, 1), 255 - value);
    EXPECT_EQ(read(0, 2), 128) << "the input beside it is not wired";
  }
  // An output that is off drives nothing: the wire is at 0 V. (Out2 into an
  // input of chip 0: reading chip 0 with its control byte 0x44 turns out1 on.)
  board().wire(Input::V, Wire{1, 0.0});
  set_output(1, 200, 0x04);
  EXPECT_FALSE(board().output_enabled(1));
  EXPECT_EQ(read(0, 3), 0);

  ASSERT_TRUE(board().wire_of(Input::V));
  EXPECT_EQ(board().wire_of(Input::V)->chip, 1);
  EXPECT_TRUE(board().unwire(Input::V));
  EXPECT_FALSE(board().unwire(Input::V)) << "no wire left to take out";
  EXPECT_FALSE(board().wire_of(Input::V));
  EXPECT_EQ(read(0, 3), 77);
  board().reset();
  EXPECT_FALSE(board().wire_of(Input::Ext2)) << "a reset takes every wire out";
}

TEST_F(WireTest, AnRcWireChargesAndDischargesOnTheTimeConstant) {
  constexpr double tau = 0.2;
  set_output(0, 0);
  // The capacitor starts where the input stood (128) and at once discharges
  // toward the output's 0 V: by the reading it lies on that curve (a slow
  // machine may take a while to get there).
  const double wired = now_s();
  board().wire(Input::V, Wire{0, tau});
  const int start = read(0, 3);
  const double started = now_s();
  ASSERT_LE(start, 128) << "the capacitor starts where the input stood";
  ASSERT_GE(start, std::floor(128.0 * std::exp(-(started - wired) / tau)) - 1)
      << "the capacitor starts where the input stood, " << started - wired << " s ago";
  set_output(0, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // 7.5 time constants: empty
  ASSERT_EQ(read(0, 3), 0);

  // A step to 255: between two clock readings the count lies between the
  // charging curve's values at them (one count for the rounding).
  const double step = now_s();
  set_output(0, 255);
  const double stepped = now_s();
  for (int k = 0; k < 8; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const double before = now_s();
    const int count = read(0, 3);
    const double after = now_s();
    const double low = 255.0 * (1.0 - std::exp(-(before - stepped) / tau));
    const double high = 255.0 * (1.0 - std::exp(-(after - step) / tau));
    EXPECT_GE(count, std::floor(low) - 1) << "at " << before - step << " s";
    EXPECT_LE(count, std::ceil(high) + 1) << "at " << after - step << " s";
  }
  // However long nobody reads, the capacitor follows the output.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(read(0, 3), 255);
  set_output(0, 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(read(0, 3), 100);
}

// A step up and, before any reading, a step back down: the capacitor charged
// while the output was high and discharges from that level, on each output's
// wires (in an input of its own chip or of the other one).
TEST_F(WireTest, AnRcWireKeepsWhatItChargedWhenItsOutputStepsBackUnread) {
  constexpr double tau = 1.0;
  struct Case {
    const char* what;
    Input input;
    int output;
    std::uint32_t chip;  // the input's converter and its number there
    int number;
  };
  const Case cases[] = {
      {"out1 into v", Input::V, 0, 0, 3},
      {"out2 into ext2", Input::Ext2, 1, 1, 1},
      {"out2 into v", Input::V, 1, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_output(0, 0);
    set_output(1, 0);
    board().set_input(c.input, 0);  // the capacitor starts empty
    board().wire(c.input, Wire{c.output, tau});
    const double up_before = now_s();
    set_output(static_cast<std::uint32_t>(c.output), 255);
    const double up_after = now_s();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double down_before = now_s();
    set_output(static_cast<std::uint32_t>(c.output), 0);
    const double down_after = now_s();
    const double read_before = now_s();
    const int count = read(c.chip, c.number);
    const double read_after = now_s();
    // The level at the step back, then its discharge until the reading.
    const double high_low = 255.0 * (1.0 - std::exp(-(down_before - up_after) / tau));
    const double high_high = 255.0 * (1.0 - std::exp(-(down_after - up_before) / tau));
    EXPECT_GE(count, std::floor(high_low * std::exp(-(read_after - down_before) / tau)) - 1);
    EXPECT_LE(count, std::ceil(high_high * std::exp(-(read_before - down_after) / tau)) + 1);
    EXPECT_TRUE(board().unwire(c.input));
  }
}

TEST_F(WireTest, AWireFromNoOutputOrWithABadTimeConstantIsRefused) {
  EXPECT_THROW(board().wire(Input::V, Wire{2, 0.0}), std::out_of_range);
  EXPECT_THROW(board().wire(Input::V, Wire{0, -1.0}), std::out_of_range);
  EXPECT_THROW(board().wire(Input::V, Wire{0, NAN}), std::out_of_range);
  EXPECT_THROW(board().wire(Input::V, Wire{0, INFINITY}), std::out_of_range);
  EXPECT_FALSE(board().wire_of(Input::V));
}

}  // namespace
}  // namespace korva::sim::testing
