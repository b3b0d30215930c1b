#include "lines.h"

#include <korva/portio.h>

#include <stdexcept>

namespace korva::i2c {

namespace {

// One line: which register (offset from base), which bit, and whether the port
// complements the bit between register and connector.
struct LineOp {
  std::uint8_t offset;
  std::uint8_t mask;
  bool inverted;
};

constexpr std::uint8_t kStatus = 1;
constexpr std::uint8_t kControl = 2;

// The board's wiring.
constexpr LineOp kSdaOut{kControl, 0x01, true};  // pin 1, Strobe
constexpr LineOp kSclOut{kControl, 0x02, true};  // pin 14, Auto-feed
constexpr LineOp kSdaIn{kStatus, 0x80, true};    // pin 11, Busy

// The register's I/O address, which must fit in 16 bits: a base of 0xFFFE or
// 0xFFFF fails here, before any port access.
std::uint16_t RegisterAddress(Base base, const LineOp& line) {
  const std::uint32_t address = std::uint32_t{base} + line.offset;
  if (address > 0xFFFF) RangeCheckError();
  return static_cast<std::uint16_t>(address);
}

// Read the register afresh (never cached, so bits that something else changed
// survive) and replace only this line's bit.
void LineSet(Base base, const LineOp& line, int level) {
  const std::uint16_t address = RegisterAddress(base, line);
  const std::uint8_t read = PortIn(address);
  const bool bit = line.inverted ? level == 0 : level != 0;
  PortOut(address, static_cast<std::uint8_t>((read & ~line.mask) | (bit ? line.mask : 0)));
}

// The level at the connector.
int LineGet(Base base, const LineOp& line) {
  const bool bit = (PortIn(RegisterAddress(base, line)) & line.mask) != 0;
  return bit != line.inverted ? 1 : 0;
}

}  // namespace

void RangeCheckError() { throw std::range_error("Range check error"); }

void SetSDA(Base base, int level) { LineSet(base, kSdaOut, level); }

void SetSCL(Base base, int level) { LineSet(base, kSclOut, level); }

std::uint32_t SDALow(Base base) { return LineGet(base, kSdaIn) == 0 ? 1 : 0; }

}  // namespace korva::i2c
