// The converter transactions as transfers of an I2C adapter. The adapter makes
// whole transfers (start, address, bytes, stop) and cannot leave one open
// between calls, so what the port driver leaves open on the bus (a read still
// sending, a write still receiving) is kept here instead, and the next
// transaction drops it as its start would end it on the bus.
#pragma once

#include <cstdint>

#include "adapter.h"

namespace korva::i2cdev {

// Throws std::range_error("Range check error").
[[noreturn]] void RangeCheckError();

// A quick write (the address and no byte): 1 when the chip acknowledged it.
std::uint32_t Check(Base port, std::uint8_t chip);
// One byte written.
void Write(Base port, std::uint8_t chip, std::uint8_t data);
// Three bytes read in one transfer: the third.
std::uint8_t Read(Base port, std::uint8_t chip);
// Reads the scan's five bytes ahead in one transfer and returns the first.
std::uint8_t ReadFirst(Base port, std::uint8_t chip);
// The next byte of the read: from the read-ahead, then from new transfers.
std::uint8_t ReadNext(Base port);
// As ReadNext, and the read ends.
std::uint8_t ReadLast(Base port);
// Control, value, value in one write: 1 when all were acknowledged.
std::uint32_t OutputWrite(Base port, std::uint8_t chip, std::uint8_t control, std::uint8_t value);
// One more value for the chip of the last output write: 1 when acknowledged.
std::uint32_t OutputNext(Base port, std::uint8_t value);

// The held read of a capture block, one transfer: `control` written, then one
// read message of `count` bytes (1 to 8192). 1 when the chip acknowledged.
std::uint32_t HeldRead(Base port, std::uint8_t chip, std::uint8_t control, std::uint8_t* bytes, std::uint32_t count);

// The bus operations and port registers that only the parallel port has: throw
// std::logic_error("not available on an I2C adapter: NAME ...").
[[noreturn]] void NotAvailable(const char* name);

}  // namespace korva::i2cdev
