// The export table of the I2C build of libKorva_i2c.so: the same names and
// prototypes as the port driver's (korva_i2c.map), so the board control and the
// capture library load either. The transactions go to the adapter; the bus
// operations and the raw port registers have no meaning on it and raise an
// error.
#include <korva/korva_i2c.h>

#include "transactions.h"

namespace transactions = korva::i2cdev;

// The port driver's export wrappers, on this build's transactions.
#include "../../src/transaction_exports.inc"

namespace i2c = korva::i2cdev;

extern "C" {

uint32_t SLAVE_ACK(uint32_t) { i2c::NotAvailable("SLAVE_ACK"); }

void I2C_Stop(uint32_t) { i2c::NotAvailable("I2C_Stop"); }

void I2C_Start(uint32_t) { i2c::NotAvailable("I2C_Start"); }

void I2C_WriteByte(uint32_t, uint32_t) { i2c::NotAvailable("I2C_WriteByte"); }

uint8_t I2C_ReadByte(uint32_t) { i2c::NotAvailable("I2C_ReadByte"); }

void I2C_MACK(uint32_t) { i2c::NotAvailable("I2C_MACK"); }

void I2C_ACK(uint32_t) { i2c::NotAvailable("I2C_ACK"); }

uint8_t Inp32(uint16_t) { i2c::NotAvailable("Inp32"); }

void Out32(uint16_t, uint8_t) { i2c::NotAvailable("Out32"); }

}  // extern "C"
