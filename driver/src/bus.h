// I2C bus operations out of the line layer. The PC is the only master; SCL is
// never read back (no clock stretching), and nothing here detects a bus fault.
// Every operation expects SCL low on entry except Start, which expects nothing;
// each states the line levels (SDA, SCL) it leaves.
#pragma once

#include <cstdint>

#include "lines.h"

namespace korva::i2c {

void Start(Base base);
void Stop(Base base);
void SendBit1(Base base);
void SendBit0(Base base);
// The ninth clock with SDA released; 1 when the slave held SDA low (acknowledged).
std::uint32_t SlaveAck(Base base);
// The ninth clock with SDA released: no acknowledge, ending a read (exported as I2C_ACK).
void Nack(Base base);
// The ninth clock with SDA low: the master's acknowledge (exported as I2C_MACK).
void Mack(Base base);
// Eight bits, most significant first; the slave's acknowledge is not read.
void WriteByte(Base base, std::uint8_t data);
// Eight bits, most significant first; no acknowledge is sent.
std::uint8_t ReadByte(Base base);
// The single-bit mask of bit 0..7; 0 for any other bit number.
std::uint8_t BitMask(std::uint8_t bit);

}  // namespace korva::i2c
