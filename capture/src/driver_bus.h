// The board as the capture library reaches it: through two of the bus driver's
// functions, AD_Block and DA_Write, bound by name with the board control's own
// loader. Each is one operation on the bus, whole (the driver holds the bus's
// bounds around every export).
#pragma once

#include <cstddef>
#include <cstdint>

#include "korva/board/facts.h"
#include "korva/korva_i2c.h"

namespace korva::capture::detail {

// Control byte bits: the analog output stays on (as the board control leaves
// it), and auto-increment steps the input after each conversion.
using korva::board::kAutoIncrement;
using korva::board::kOutputOn;

// The most bytes one held read takes: an I2C adapter's largest read message.
inline constexpr std::size_t kMaxReadBytes = AD_BLOCK_MAX_BYTES;

class DriverBus {
 public:
  // Loads the driver and binds what the capture calls (RuntimeError 53, 453).
  explicit DriverBus(std::uint16_t port);

  // Writes `control` to `chip`, then reads `count` bytes (1 to kMaxReadBytes)
  // in one held read. The first byte is the last conversion the converter
  // made before (in an earlier read); the converter converts while it sends the
  // result before, so byte j >= 1 is the conversion made at the acknowledge of
  // byte j - 2 (byte 1: of the read address), while byte j - 1 went out (the
  // time model is Sampler's, capture/src/sampler.cpp). False when the chip did not
  // acknowledge its address: the bytes then read as the undriven line, 255.
  bool read_block(int chip, std::uint8_t control, std::uint8_t* bytes, std::size_t count);

  // The output of `chip` to `value`, as the board control writes it.
  void write_output(int chip, std::uint8_t value);

  // How many bus bytes a held read of `count` bytes puts on the wire besides
  // them (address, control byte, address again): for the bytes' times.
  static constexpr std::size_t kHeaderBytes = 3;

 private:
  std::uint32_t port_;
};

}  // namespace korva::capture::detail
