// The export table of libKorva_i2c.so (ordinals in the order of korva_i2c.map):
// the transactions, the bus operations and the two raw port operations.
#include <korva/korva_i2c.h>
#include <korva/portio.h>

#include "transactions.h"

namespace transactions = korva::i2c;

#include "transaction_exports.inc"

namespace i2c = korva::i2c;

namespace {

// A transfer that a caller makes out of the bus operations holds the bus from
// its I2C_Start to its I2C_Stop, as a master holds a real bus from its start
// condition to its stop; each bus operation outside such a transfer is one
// operation of its own. Constant-initialised: loading runs no code.
constinit thread_local bool t_transfer_open = false;

// Ends the open transfer's operation when it goes out of scope, also when the
// stop fails half-way.
class TransferEnd {
 public:
  TransferEnd() : open_(t_transfer_open) { t_transfer_open = false; }
  ~TransferEnd() {
    if (open_) korva_bus_end();
  }
  TransferEnd(const TransferEnd&) = delete;
  TransferEnd& operator=(const TransferEnd&) = delete;

 private:
  bool open_;
};

}  // namespace

extern "C" {

uint32_t SLAVE_ACK(uint32_t port) {
  return Export("SLAVE_ACK", uint32_t{kNotAcknowledged}, [&] { return i2c::SlaveAck(PortArg(port)); });
}

void I2C_Stop(uint32_t port) {
  Export("I2C_Stop", [&] {
    const TransferEnd end;
    i2c::Stop(PortArg(port));
  });
}

// A repeated start stays in the transfer already open. A start that fails
// opens nothing.
void I2C_Start(uint32_t port) {
  Export("I2C_Start", [&] {
    i2c::Start(PortArg(port));
    if (!t_transfer_open) korva_bus_begin();
    t_transfer_open = true;
  });
}

void I2C_WriteByte(uint32_t port, uint32_t data) {
  Export("I2C_WriteByte", [&] { i2c::WriteByte(PortArg(port), ByteArg(data)); });
}

uint8_t I2C_ReadByte(uint32_t port) {
  return Export("I2C_ReadByte", uint8_t{kUndrivenByte}, [&] { return i2c::ReadByte(PortArg(port)); });
}

void I2C_MACK(uint32_t port) {
  Export("I2C_MACK", [&] { i2c::Mack(PortArg(port)); });
}

// Named as an acknowledge, but SDA stays released: a not-acknowledge on the wire.
void I2C_ACK(uint32_t port) {
  Export("I2C_ACK", [&] { i2c::Nack(PortArg(port)); });
}

uint8_t Inp32(uint16_t port) {
  return korva::buslock::c_export(kLibrary, "Inp32", uint8_t{kUndrivenByte}, [&] { return PortIn(port); });
}

void Out32(uint16_t port, uint8_t value) {
  korva::buslock::c_export(kLibrary, "Out32", [&] { PortOut(port, value); });
}

}  // extern "C"
