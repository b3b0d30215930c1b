#include "bus.h"

namespace korva::i2c {

namespace {

// The wait between raising SCL for a read bit and sampling SDA, and the only wait
// in the driver: a fixed 251 turns of an empty loop, not a measured time. The
// counter is volatile so that no optimisation level may drop or shorten the loop.
void ReadBitSettle() {
  volatile std::uint32_t turns = 0;
  while (turns < 251) turns = turns + 1;
}

// One clock of the master with SDA at `level`: a data bit, or the ninth clock of
// an acknowledge (SDA low) or a not-acknowledge (SDA high). Leaves SDA at `level`,
// SCL low. SDA changes only while SCL is low.
void ClockBit(Base base, int level) {
  SetSDA(base, level);
  SetSCL(base, 1);
  SetSCL(base, 0);
}

}  // namespace

// Leaves SDA low, SCL low. SDA goes high before SCL, so this is a valid start
// from the idle bus and a repeated start from the middle of a transfer (SCL low),
// unless a slave is holding SDA low.
void Start(Base base) {
  SetSDA(base, 1);
  SetSCL(base, 1);
  SetSDA(base, 0);
  SetSCL(base, 0);
}

// Leaves SDA high, SCL high: the bus is idle.
void Stop(Base base) {
  SetSDA(base, 0);
  SetSCL(base, 1);
  SetSDA(base, 1);
}

// Leaves SDA high, SCL low.
void SendBit1(Base base) { ClockBit(base, 1); }

// Leaves SDA low, SCL low.
void SendBit0(Base base) { ClockBit(base, 0); }

// Leaves SDA high (released), SCL low. Samples once, with no wait.
std::uint32_t SlaveAck(Base base) {
  SetSDA(base, 1);
  SetSCL(base, 1);
  const std::uint32_t acknowledged = SDALow(base);
  SetSCL(base, 0);
  return acknowledged;
}

// Leaves SDA high, SCL low.
void Nack(Base base) { ClockBit(base, 1); }

// Leaves SDA high (released again), SCL low.
void Mack(Base base) {
  ClockBit(base, 0);
  SetSDA(base, 1);
}

// Leaves SDA at the level of bit 0, SCL low.
void WriteByte(Base base, std::uint8_t data) {
  for (int bit = 7; bit >= 0; --bit) {
    const std::uint8_t mask = BitMask(static_cast<std::uint8_t>(bit));
    if ((data & mask) == mask) {
      SendBit1(base);
    } else {
      SendBit0(base);
    }
  }
}

// Leaves SDA high (released), SCL low. SDA is released again before every bit; a
// bit is 1 when the line is high at its sample.
std::uint8_t ReadByte(Base base) {
  std::uint8_t result = 0;
  for (int bit = 7; bit >= 0; --bit) {
    SetSDA(base, 1);
    SetSCL(base, 1);
    ReadBitSettle();
    if (SDALow(base) == 0) result |= BitMask(static_cast<std::uint8_t>(bit));
    SetSCL(base, 0);
  }
  return result;
}

std::uint8_t BitMask(std::uint8_t bit) {
  return bit < 8 ? static_cast<std::uint8_t>(1u << bit) : 0;
}

}  // namespace korva::i2c
