// The Korvalab board's facts, written once for every part that needs them (the
// driver, the board control, the capture library, the virtual board, the
// tools, the Python module, the recorder, the lab frame): its inputs and
// outputs and their names, which converter and pin each input is, the
// converters' range, the port addresses a board hangs on, the converters' bus
// addresses and the one control byte the system sends.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korva::board {

// Two PCF8591 converters, chips 0 and 1, four inputs and one output each.
inline constexpr int kChipCount = 2;
inline constexpr int kInputsPerChip = 4;
inline constexpr int kInputCount = kChipCount * kInputsPerChip;
inline constexpr int kOutputCount = kChipCount;

// The inputs by name in the board's order: input i (channel i + 1 of the board
// control) is pin i % 4 of chip i / 4.
inline constexpr std::array<std::string_view, kInputCount> kInputNames = {"temp", "light", "r",    "v",
                                                                          "ext1", "ext2",  "ext3", "ext4"};
constexpr int chip_of(int input) { return input / kInputsPerChip; }
constexpr int pin_of(int input) { return input % kInputsPerChip; }

// The outputs by name: output k is chip k's.
inline constexpr std::array<std::string_view, kOutputCount> kOutputNames = {"out1", "out2"};

// A converter's 256 counts over 0 to 5 V.
inline constexpr double kCountsPerVolt = 51.2;

// The port addresses a board hangs on: the three conventional parallel-port
// bases (0x378, 0x3BC, 0x278), in the board control's order.
inline constexpr std::array<std::uint16_t, 3> kAcceptedPorts = {888, 956, 632};
constexpr bool port_accepted(std::uint32_t port) {
  for (std::uint16_t accepted : kAcceptedPorts)
    if (port == accepted) return true;
  return false;
}

// A converter's address byte: its fixed bits 1001, three address bits (the chip
// number times two) and the read/write bit, (chip * 2) | 0x90 for writing and
// (chip * 2) | 0x91 for reading.
inline constexpr std::uint8_t kWriteAddress = 0x90;
inline constexpr std::uint8_t kReadAddress = 0x91;
constexpr std::uint8_t write_address(int chip) { return static_cast<std::uint8_t>((chip * 2) | kWriteAddress); }

// Control byte bits: the analog output on, the input stepped on after each
// conversion, the input (pin) in the low two bits.
inline constexpr std::uint8_t kOutputOn = 0x40;
inline constexpr std::uint8_t kAutoIncrement = 0x04;
// The one control byte the board control sends: output on, auto-increment,
// input 0.
inline constexpr std::uint8_t kControlByte = kOutputOn | kAutoIncrement;
static_assert(kControlByte == 0x44);

}  // namespace korva::board
