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

namespace {

// An export that only the parallel port has: its error, raised to a caller
// that catches it, else `on_error`.
template <class Result>
Result Unavailable(const char* name, Result on_error) {
  return korva::buslock::c_export(kLibrary, name, on_error, [&]() -> Result { i2c::NotAvailable(name); });
}
void Unavailable(const char* name) {
  korva::buslock::c_export(kLibrary, name, [&] { i2c::NotAvailable(name); });
}

}  // namespace

extern "C" {

uint32_t SLAVE_ACK(uint32_t) { return Unavailable("SLAVE_ACK", uint32_t{kNotAcknowledged}); }

void I2C_Stop(uint32_t) { Unavailable("I2C_Stop"); }

void I2C_Start(uint32_t) { Unavailable("I2C_Start"); }

void I2C_WriteByte(uint32_t, uint32_t) { Unavailable("I2C_WriteByte"); }

uint8_t I2C_ReadByte(uint32_t) { return Unavailable("I2C_ReadByte", uint8_t{kUndrivenByte}); }

void I2C_MACK(uint32_t) { Unavailable("I2C_MACK"); }

void I2C_ACK(uint32_t) { Unavailable("I2C_ACK"); }

uint8_t Inp32(uint16_t) { return Unavailable("Inp32", uint8_t{kUndrivenByte}); }

void Out32(uint16_t, uint8_t) { Unavailable("Out32"); }

}  // extern "C"
