// The export table of libKorva_i2c.so (ordinals in the order of korva_i2c.map):
// the transactions, the bus operations and the two raw port operations.
#include <korva/korva_i2c.h>
#include <korva/portio.h>

#include "transactions.h"

namespace transactions = korva::i2c;

#include "transaction_exports.inc"

namespace i2c = korva::i2c;

extern "C" {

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
