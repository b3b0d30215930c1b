// Line layer: the board's three I2C lines on two parallel-port registers.
// Everything above works in line levels at the connector (1 high, 0 low; SDA at 1
// is released, so a converter can pull it low). That the port complements each of
// these register bits is known only to this layer's wiring table.
#pragma once

#include <cstdint>

namespace korva::i2c {

// The port's base I/O address (its data register, which is never touched).
using Base = std::uint16_t;

// Throws std::range_error("Range check error").
[[noreturn]] void RangeCheckError();

// Drive SDA / SCL to a level: one read and one write of the control register
// (base + 2); bits other than the line's own pass through as read.
void SetSDA(Base base, int level);
void SetSCL(Base base, int level);

// 1 when the SDA line is low, 0 when high: one read of the status register (base + 1).
std::uint32_t SDALow(Base base);

}  // namespace korva::i2c
