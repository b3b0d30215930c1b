// The board model at the register level, driven through its port registers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "korva/sim/board.h"
#include "sim_test_support.h"

namespace korva::sim::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

class BoardTest : public OwnBoard {};

TEST_F(BoardTest, ControlAndDataRegistersKeepAllEightBits) {
  Board b = Board::attach(kBase);
  for (std::uint8_t v : {0x00, 0xFF, 0xA5, 0x5A, 0x0C}) {
    b.port_out(kBase + 2, v);
    b.port_out(kBase, static_cast<std::uint8_t>(~v));
    EXPECT_EQ(b.port_in(kBase + 2), v);
    EXPECT_EQ(b.port_in(kBase), static_cast<std::uint8_t>(~v));
  }
}

TEST_F(BoardTest, ControlBitsZeroAndOneDriveTheLinesComplemented) {
  Board b = Board::attach(kBase);
  struct Case {
    std::uint8_t control;
    bool sda, scl;
  };
  // Order matters only so that no case passes through a start or stop.
  for (const Case& c : {Case{0x00, true, true}, Case{0xFC, true, true}, Case{0x02, true, false},
                        Case{0x03, false, false}, Case{0xF3, false, false}, Case{0x01, false, true}}) {
    b.port_out(kBase + 2, c.control);
    EXPECT_EQ(b.sda(), c.sda) << int(c.control);
    EXPECT_EQ(b.scl(), c.scl) << int(c.control);
    // Status bit 7 is the complement of SDA; the other bits never move.
    EXPECT_EQ(b.port_in(kBase + 1), c.sda ? 0x78 : 0xF8) << int(c.control);
  }
}

TEST_F(BoardTest, AnAddressBesideThePortIsRefusedByName) {
  Board b = Board::attach(kBase);
  for (std::uint16_t address : {0x377, 0x37B, 0x3BE, 0x0000}) {
    try {
      b.port_out(address, 0);
      ADD_FAILURE() << "no error for " << address;
    } catch (const std::out_of_range& e) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%X", address);
      EXPECT_NE(std::string(e.what()).find(hex), std::string::npos) << e.what();
    }
    EXPECT_THROW(b.port_in(address), std::out_of_range);
  }
}

TEST_F(BoardTest, EachConverterAcknowledgesOnlyItsOwnAddresses) {
  Board b = Board::attach(kBase);
  LineMaster m(b);
  struct Case {
    std::uint8_t address;
    bool ack;
  };
  for (const Case& c : {Case{0x90, true}, Case{0x91, true}, Case{0x92, true}, Case{0x93, true},
                        Case{0x94, false}, Case{0x9E, false}, Case{0x10, false}, Case{0x00, false}}) {
    EXPECT_EQ(m.check(c.address), c.ack) << std::hex << int(c.address);
    EXPECT_TRUE(b.sda() && b.scl()) << "bus idle after the stop";
  }
}

TEST_F(BoardTest, AnAbsentConverterNeverAnswersAndComesBack) {
  Board b = Board::attach(kBase);
  LineMaster m(b);
  b.set_absent(1, true);
  EXPECT_TRUE(b.absent(1));
  EXPECT_FALSE(m.check(0x92));
  EXPECT_TRUE(m.check(0x90));
  EXPECT_EQ(m.read(0x93, 2), (Bytes{0xFF, 0xFF}));  // nobody drives SDA
  m.stop();
  b.set_absent(1, false);
  EXPECT_TRUE(m.check(0x92));
}

TEST_F(BoardTest, SdaHeldLowLooksLikeAnAcknowledgeAndReadsZero) {
  Board b = Board::attach(kBase);
  LineMaster m(b);
  b.set_sda_held_low(true);
  EXPECT_TRUE(m.check(0x9E));
  EXPECT_EQ(m.read(0x91, 2), (Bytes{0x00, 0x00}));
  EXPECT_EQ(b.port_in(kBase + 1) & 0x80, 0x80);
  b.set_sda_held_low(false);
  m.stop();
  EXPECT_FALSE(m.check(0x9E));
  EXPECT_TRUE(m.check(0x90));
}

TEST_F(BoardTest, ScanGivesThePreviousConversionThenInputsZeroToThree) {
  Board b = Board::attach(kBase);
  LineMaster m(b);
  for (int i = 0; i < 8; ++i) b.set_input(static_cast<Input>(i), static_cast<std::uint8_t>(10 * i + 5));
  EXPECT_EQ(m.write(0x90, {0x44}), (std::vector<bool>{true, true}));
  EXPECT_EQ(m.read(0x91, 5), (Bytes{0x80, 5, 15, 25, 35}));

  // The conversion made while the last byte went out (input 0, the channel
  // wrapped) comes first in the next read.
  b.set_input(Input::Temp, 99);
  m.write(0x90, {0x44});
  EXPECT_EQ(m.read(0x91, 5), (Bytes{5, 99, 15, 25, 35}));

  m.write(0x92, {0x44});
  EXPECT_EQ(m.read(0x93, 5), (Bytes{0x80, 45, 55, 65, 75}));
}

TEST_F(BoardTest, WithoutAutoIncrementTheChannelStays) {
  Board b = Board::attach(kBase);
  LineMaster m(b);
  for (int i = 0; i < 4; ++i) b.set_input(static_cast<Input>(i), static_cast<std::uint8_t>(i + 1));
  m.write(0x90, {0x02});
  EXPECT_EQ(m.read(0x91, 4), (Bytes{0x80, 3, 3, 3}));
}

TEST_F(BoardTest, InputModesConvertAsTheDataSheetDefinesThem) {
  Board b = Board::attach(kBase);
  LineMaster m(b);
  struct Case {
    const char* what;
    Bytes inputs;  // AIN0..AIN3
    std::uint8_t control;
    Bytes after_first;  // bytes after the discarded first one
  };
  const std::vector<Case> cases = {
      {"single-ended", {200, 20, 100, 50}, 0x04, {200, 20, 100, 50, 200}},
      // AIN0..2 against AIN3, three channels, clipped to -128..127
      {"three differential", {200, 20, 100, 50}, 0x14, {0x7F, 0xE2, 0x32, 0x7F}},
      {"three differential, clip low", {0, 255, 60, 200}, 0x14, {0x80, 0x37, 0x80, 0x80}},
      // AIN0, AIN1 single-ended, AIN2 - AIN3
      {"mixed", {200, 20, 100, 50}, 0x24, {200, 20, 0x32, 200}},
      // AIN0 - AIN1, AIN2 - AIN3, two channels
      {"two differential", {130, 140, 100, 50}, 0x34, {0xF6, 0x32, 0xF6}},
      {"start at channel 2 of four", {1, 2, 3, 4}, 0x06, {3, 4, 1}},
      // A channel number the mode does not have converts as channel 0: the
      // mode's channel count itself, and the highest number, 3.
      {"channel beyond the mode reads as 0", {130, 140, 100, 50}, 0x37, {0xF6, 0x32}},
      {"channel 2 of two differential", {130, 140, 100, 50}, 0x32, {0xF6, 0xF6, 0xF6}},
      {"channel 2 of two differential, incrementing", {130, 140, 100, 50}, 0x36, {0xF6, 0x32, 0xF6}},
      {"channel 3 of three differential", {200, 20, 100, 50}, 0x17, {0x7F, 0xE2, 0x32, 0x7F}},
      {"channel 3 of mixed", {200, 20, 100, 50}, 0x27, {200, 20, 0x32, 200}},
  };
  // Each chip converts its own four inputs; the other chip's differ from them,
  // so an input taken from the wrong chip shows.
  const Bytes other_chip = {9, 250, 3, 0};
  for (int chip = 0; chip < 2; ++chip) {
    for (const Case& c : cases) {
      for (int i = 0; i < 4; ++i) {
        b.set_input(static_cast<Input>(4 * chip + i), c.inputs[i]);
        b.set_input(static_cast<Input>(4 * (1 - chip) + i), other_chip[i]);
      }
      const auto address = static_cast<std::uint8_t>(0x90 + 2 * chip);
      m.write(address, {c.control});
      const Bytes got = m.read(address | 1, static_cast<int>(c.after_first.size()) + 1);
      EXPECT_EQ(Bytes(got.begin() + 1, got.end()), c.after_first) << c.what << ", chip " << chip;
    }
  }
}

TEST_F(BoardTest, WritesSetTheOutputAndAreEachAcknowledged) {
  Board b = Board::attach(kBase);
  LineMaster m(b);
  EXPECT_EQ(b.output(1), 0);
  EXPECT_FALSE(b.output_enabled(1));
  // Address, control byte, value twice; left open, then one more value.
  EXPECT_EQ(m.write(0x92, {0x44, 200, 200}, false), (std::vector<bool>(4, true)));
  EXPECT_EQ(b.output(1), 200);
  EXPECT_TRUE(b.output_enabled(1));
  m.write_byte(7);
  EXPECT_TRUE(m.slave_ack());
  EXPECT_EQ(b.output(1), 7);
  EXPECT_EQ(b.output(0), 0) << "chip 0 was not addressed";
  // A new transfer's first byte is a control byte again: output off, value kept.
  m.write(0x92, {0x04});
  EXPECT_FALSE(b.output_enabled(1));
  EXPECT_EQ(b.output(1), 7);
}

TEST_F(BoardTest, MasterNackEndsSendingAndARepeatedStartWorks) {
  Board b = Board::attach(kBase);
  LineMaster m(b);
  b.set_input(Input::Temp, 0x00);
  m.write(0x90, {0x40});
  m.read(0x91, 2);  // 0x80, then input 0 (0x00) and NACK
  EXPECT_FALSE(b.converter_pulls_sda(0));
  // More clocks after the NACK find SDA released: the converter sends no more.
  EXPECT_EQ(m.read_byte(), 0xFF);
  // No stop: the next start is a repeated start.
  const auto starts = b.transactions();
  EXPECT_TRUE(m.check(0x90));
  EXPECT_EQ(b.transactions(), starts + 1);
}

TEST_F(BoardTest, WaveformsMoveAnInputAroundItsSetCount) {
  Board b = Board::attach(kBase);
  b.set_input(Input::Light, 100);
  // A very long period: the waveform is at its very beginning.
  b.set_waveform(Input::Light, Waveform{WaveKind::Ramp, 1e6, 20});
  EXPECT_EQ(b.input_now(Input::Light), 80);
  EXPECT_EQ(b.input_setting(Input::Light), 100);
  b.set_waveform(Input::Light, Waveform{WaveKind::Sine, 1e6, 20});
  EXPECT_EQ(b.input_now(Input::Light), 100);
  b.set_input(Input::V, 250);
  b.set_waveform(Input::V, Waveform{WaveKind::Ramp, 1e6, -100});  // counts past 255 stop there
  EXPECT_EQ(b.input_now(Input::V), 255);

  b.set_input(Input::R, 128);
  b.set_waveform(Input::R, Waveform{WaveKind::Noise, 1, 10});
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    const int v = b.input_now(Input::R);
    EXPECT_GE(v, 118);
    EXPECT_LE(v, 138);
    seen.insert(v);
  }
  EXPECT_GT(seen.size(), 5u);
  // Setting a count makes the input constant again.
  b.set_input(Input::R, 3);
  EXPECT_EQ(b.waveform(Input::R).kind, WaveKind::Constant);
  EXPECT_EQ(b.input_now(Input::R), 3);
}

TEST_F(BoardTest, ConversionsFollowTheWaveform) {
  Board b = Board::attach(kBase);
  LineMaster m(b);
  b.set_input(Input::Ext1, 50);
  b.set_waveform(Input::Ext1, Waveform{WaveKind::Ramp, 1e6, 30});
  m.write(0x92, {0x00});
  EXPECT_EQ(m.read(0x93, 2)[1], 20);
}

TEST_F(BoardTest, ResetReturnsToPowerOn) {
  Board b = Board::attach(kBase);
  LineMaster m(b);
  const Input all[] = {Input::Temp, Input::Light, Input::R, Input::V,
                       Input::Ext1, Input::Ext2, Input::Ext3, Input::Ext4};
  std::vector<int> fresh;
  for (Input in : all) fresh.push_back(b.input_setting(in));
  m.write(0x90, {0x44, 9});
  m.read(0x91, 3);
  b.set_input(Input::Light, 1);
  b.set_absent(1, true);
  b.set_sda_held_low(true);
  b.port_out(kBase, 0x55);
  b.reset();
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(b.input_setting(all[i]), fresh[i]);
  EXPECT_EQ(b.output(0), 0);
  EXPECT_FALSE(b.output_enabled(0));
  EXPECT_FALSE(b.absent(1));
  EXPECT_FALSE(b.sda_held_low());
  EXPECT_EQ(b.port_in(kBase), 0);
  EXPECT_TRUE(b.sda() && b.scl());
  EXPECT_EQ(m.read(0x91, 1)[0], 0x80);
}

// A fresh board, read over the bus as the driver reads it, gives the counts the
// docs and the lab programs' pictures show: temp 110, light 221 (inside the light
// charts' bar, 200..255), r 128 (1000 ohms), v 128 (2.5 V), the external inputs 0.
// Each read's first byte is the conversion made before it: 0x80 after power-on.
TEST_F(BoardTest, AFreshBoardReadsTheDocumentedCounts) {
  Board b = Board::attach(kBase);
  LineMaster m(b);
  const std::vector<std::uint8_t> expected[2] = {{0x80, 110, 221, 128, 128}, {0x80, 0, 0, 0, 0}};
  for (std::uint8_t chip = 0; chip < 2; ++chip) {
    const std::uint8_t address = static_cast<std::uint8_t>(0x90 + 2 * chip);
    m.write(address, {0x44});
    EXPECT_EQ(m.read(static_cast<std::uint8_t>(address + 1), 5), expected[chip]) << "chip " << int(chip);
    m.stop();
  }
}

TEST_F(BoardTest, TheBoardIsPerPortAndPerInstance) {
  Board a = Board::attach(kBase);
  Board other_port = Board::attach(956);
  a.set_input(Input::Temp, 1);
  other_port.set_input(Input::Temp, 2);
  EXPECT_EQ(Board::attach(kBase).input_setting(Input::Temp), 1);
  EXPECT_EQ(board_name(kBase).find("/korvasim-"), 0u);
  EXPECT_NE(board_name(kBase).find(instance_), std::string::npos);
  setenv("KORVASIM_INSTANCE", (instance_ + "-b").c_str(), 1);
  Board b = Board::attach(kBase);
  EXPECT_EQ(b.input_setting(Input::Temp), 110) << "a fresh board of its own";
  remove_board(kBase);
  setenv("KORVASIM_INSTANCE", instance_.c_str(), 1);
  remove_board(956);
}

}  // namespace
}  // namespace korva::sim::testing
