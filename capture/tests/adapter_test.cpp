// The capture library on an I2C adapter: this program links the tests' adapter
// service, which makes each transfer bit by bit on the virtual board and
// records the messages it was asked for, and the copy of the library that loads
// the I2C build of the driver.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake_adapter.h"
#include "korva/capture/capture.h"
#include "korva/sim/board.h"
#include "korva/testing/environment.h"

namespace korva::capture {
namespace {

using korva::i2cdevtest::describe;
using korva::i2cdevtest::take_transfers;

class OnAnAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    ASSERT_EQ(setenv("KORVA_I2C_DEVICE", "/dev/i2c-1", 1), 0);
    board_ = std::make_unique<sim::Board>(sim::Board::attach(korva::i2cdevtest::kBoardPort));
    board().set_input(sim::Input::V, 99);
    board().set_input(sim::Input::Ext3, 177);
  }
  sim::Board& board() { return *board_; }
  std::unique_ptr<sim::Board> board_;
};

std::vector<std::string> described_transfers() {
  std::vector<std::string> out;
  for (const auto& t : take_transfers()) out.push_back(describe(t));
  return out;
}

TEST_F(OnAnAdapter, AHeldBlockIsOneReadMessage) {
  struct Case {
    std::vector<int> inputs;
    std::size_t block;
    std::uint64_t count;
    std::vector<std::string> transfers;
    std::uint8_t value;
  };
  const Case cases[] = {
      // The control byte (output on, input 3) and 101 bytes read: the first is
      // the conversion from before, the other 100 are the samples.
      {{3}, 100, 100, {"W48[43] R48x101"}, 99},
      {{3}, 100, 250, {"W48[43] R48x101", "W48[43] R48x101", "W48[43] R48x51"}, 99},
      // Two inputs of chip 1: auto-increment from input 0, four bytes a sample.
      {{6, 4}, 10, 10, {"W49[44] R49x41"}, 177},
  };
  for (const Case& c : cases) {
    take_transfers();
    Settings s;
    s.inputs = c.inputs;
    s.block = c.block;
    s.count = c.count;
    const Captured got = capture_all(s);
    EXPECT_EQ(described_transfers(), c.transfers);
    ASSERT_EQ(got.t.size(), c.count);
    EXPECT_EQ(got.counts[0], c.value);
    EXPECT_EQ(got.counts.back(), c.value == 177 ? 0 : c.value) << "ext1 is 0 on a fresh board";
  }
}

TEST_F(OnAnAdapter, AChipThatDoesNotAnswerIsFlaggedAndReadsAsNoData) {
  board().set_absent(0, true);
  Settings s;
  s.inputs = {3};
  s.count = 20;
  const Captured got = capture_all(s);
  EXPECT_TRUE(got.summary.no_answer);
  EXPECT_EQ(got.counts, std::vector<std::uint8_t>(20, 255));
}

// A transfer the adapter fails (a USB bridge pulled out) ends a paced capture
// with the adapter's error, after the samples read before it are handed on: a
// block is not thrown away for the read that failed within it.
TEST_F(OnAnAdapter, AFailedTransferEndsTheCaptureAfterTheSamplesTakenBeforeIt) {
  Settings s;
  s.inputs = {3};
  s.rate = 1000;
  s.count = 50;
  Capture capture(s);
  take_transfers();
  korva::i2cdevtest::fail_transfer_after_next(ENODEV);
  std::vector<std::uint8_t> kept;
  try {
    capture.run([&](const Block& b) { kept.insert(kept.end(), b.counts.begin(), b.counts.end()); });
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("No such device"), std::string::npos) << e.what();
  }
  EXPECT_EQ(described_transfers().size(), 2u);
  EXPECT_EQ(kept, std::vector<std::uint8_t>{99}) << "the sample of the transfer that succeeded";
}

}  // namespace
}  // namespace korva::capture
