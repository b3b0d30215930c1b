// The export table of libKorva_i2c.so (ordinals in the order of korva_i2c.map).
// Each export takes 32-bit argument slots and hands on only their low 16 bits
// (port) or low 8 bits (chip, control, data, value).
#include <korva/korva_i2c.h>
#include <korva/portio.h>

#include "transactions.h"

namespace {

using korva::i2c::Base;

Base PortArg(std::uint32_t port) { return static_cast<Base>(port & 0xFFFF); }
std::uint8_t ByteArg(std::uint32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

namespace i2c = korva::i2c;

extern "C" {

uint16_t KORVA_Version(void) { return 1100; }

uint8_t AD_Last(uint32_t port, uint32_t /*chip*/) { return i2c::ReadLast(PortArg(port)); }

uint8_t AD_Next(uint32_t port, uint32_t /*chip*/) { return i2c::ReadNext(PortArg(port)); }

uint8_t AD_Read(uint32_t port, uint32_t chip) { return i2c::ReadFirst(PortArg(port), ByteArg(chip)); }

uint32_t DA_Next(uint32_t port, uint32_t /*chip*/, uint32_t /*control*/, uint32_t value) {
  return i2c::OutputNext(PortArg(port), ByteArg(value));
}

uint32_t DA_Write(uint32_t port, uint32_t chip, uint32_t control, uint32_t value) {
  return i2c::OutputWrite(PortArg(port), ByteArg(chip), ByteArg(control), ByteArg(value));
}

uint8_t KORVA_Read(uint32_t port, uint32_t chip) { return i2c::Read(PortArg(port), ByteArg(chip)); }

void KORVA_Write(uint32_t port, uint32_t chip, uint32_t data) {
  i2c::Write(PortArg(port), ByteArg(chip), ByteArg(data));
}

uint32_t KORVA_Check(uint32_t port, uint32_t chip) { return i2c::Check(PortArg(port), ByteArg(chip)); }

uint32_t SLAVE_ACK(uint32_t port) { return i2c::SlaveAck(PortArg(port)); }

void I2C_Stop(uint32_t port) { i2c::Stop(PortArg(port)); }

void I2C_Start(uint32_t port) { i2c::Start(PortArg(port)); }

void I2C_WriteByte(uint32_t port, uint32_t data) { i2c::WriteByte(PortArg(port), ByteArg(data)); }

uint8_t I2C_ReadByte(uint32_t port) { return i2c::ReadByte(PortArg(port)); }

void I2C_MACK(uint32_t port) { i2c::Mack(PortArg(port)); }

// Named as an acknowledge, but SDA stays released: a not-acknowledge on the wire.
void I2C_ACK(uint32_t port) { i2c::Nack(PortArg(port)); }

uint8_t Inp32(uint16_t port) { return PortIn(port); }

void Out32(uint16_t port, uint8_t value) { PortOut(port, value); }

}  // extern "C"
