// What the driver's traffic tests share: the driver loaded through the real
// dynamic loader on top of the recording libio.so, the traffic a list of line
// steps must make, and a bus decoder that reads the recorded traffic as a logic
// analyser on SDA and SCL would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fake_port.h"

namespace korva::drivertest {

using fakeio::Access;
using Trace = std::vector<Access>;

constexpr std::uint16_t kBase = 0x378;
constexpr std::uint16_t kStatus = kBase + 1;
constexpr std::uint16_t kControl = kBase + 2;

// The exports (the 18 of the table, then AD_Block), looked up by name in
// libKorva_i2c.so.
struct Driver {
  uint16_t (*KORVA_Version)();
  uint8_t (*AD_Last)(uint32_t, uint32_t);
  uint8_t (*AD_Next)(uint32_t, uint32_t);
  uint8_t (*AD_Read)(uint32_t, uint32_t);
  uint32_t (*DA_Next)(uint32_t, uint32_t, uint32_t, uint32_t);
  uint32_t (*DA_Write)(uint32_t, uint32_t, uint32_t, uint32_t);
  uint8_t (*KORVA_Read)(uint32_t, uint32_t);
  void (*KORVA_Write)(uint32_t, uint32_t, uint32_t);
  uint32_t (*KORVA_Check)(uint32_t, uint32_t);
  uint32_t (*SLAVE_ACK)(uint32_t);
  void (*I2C_Stop)(uint32_t);
  void (*I2C_Start)(uint32_t);
  void (*I2C_WriteByte)(uint32_t, uint32_t);
  uint8_t (*I2C_ReadByte)(uint32_t);
  void (*I2C_MACK)(uint32_t);
  void (*I2C_ACK)(uint32_t);
  uint8_t (*Inp32)(uint16_t);
  void (*Out32)(uint16_t, uint8_t);
  uint32_t (*AD_Block)(uint32_t, uint32_t, uint32_t, uint8_t*, uint32_t);
};

// The driver, dlopened from the build tree on first use (and never closed). Fails
// the calling test when the library or one of its names is missing.
const Driver& driver();

// The traffic that a list of line steps makes on the port at `base`, worked out
// from the board's wiring alone: "D1"/"D0" drive SDA high/low, "C1"/"C0" drive SCL,
// each one read and one write of base + 2 whose bit 0 (SDA) or bit 1 (SCL) becomes
// the complement of the level; "S" is one read of base + 1. The control register
// starts at `control` and holds what was written; samples read `status` in turn
// (0 once it runs out).
Trace Expected(std::string_view steps, std::uint8_t control, const std::vector<std::uint8_t>& status = {},
               std::uint16_t base = kBase);

// The line steps of the bus operations, as words for Expected().
extern const std::string kStart;
extern const std::string kStop;
extern const std::string kSlaveAck;
extern const std::string kNack;  // I2C_ACK
extern const std::string kMack;  // I2C_MACK
extern const std::string kReadByte;
std::string WriteByteSteps(std::uint8_t data);

// Status register values that make the samples of a transfer see the given slave
// answers: an acknowledge pulls SDA low (status bit 7 set), a byte sends each bit
// as the line level, most significant first.
class SlaveScript {
 public:
  SlaveScript& ack();
  SlaveScript& nack();
  SlaveScript& byte(std::uint8_t value);
  const std::vector<std::uint8_t>& status() const { return status_; }
  void serve(std::uint16_t base = kBase) const;  // scripts them into the fake port

 private:
  std::vector<std::uint8_t> status_;
};

// The recorded traffic of the port at `base` as bus events: "S" a start (or
// repeated start), "P" a stop, two hex digits a byte, "A"/"N" an acknowledged /
// not acknowledged ninth bit, separated by spaces; "?" for a clock in no transfer.
// The SDA line is the PC's output ANDed with the slave's, which the status samples
// taken while SCL was high show.
struct Decoded {
  std::string events;
  int sda = 1;  // the lines after the last access
  int scl = 1;
};
Decoded Decode(const Trace& trace, std::uint8_t initial_control, std::uint16_t base = kBase);

}  // namespace korva::drivertest
