// Transactions with the board's PCF8591 converters, strung from the bus
// operations. The driver keeps no record of open transfers: whether a read or a
// write is still open lives only on the bus and in the converter.
#pragma once

#include <cstdint>

#include "bus.h"

namespace korva::i2c {

// Start, address, acknowledge, stop: 1 when the chip acknowledged its address.
std::uint32_t Check(Base base, std::uint8_t chip);
// Start, address, one data byte, stop.
void Write(Base base, std::uint8_t chip, std::uint8_t data);
// Start, read address, three bytes (the first two acknowledged), stop: the third byte.
std::uint8_t Read(Base base, std::uint8_t chip);
// Opens a read and returns its first byte, acknowledged: the read stays open.
std::uint8_t ReadFirst(Base base, std::uint8_t chip);
// The next byte of an open read, acknowledged.
std::uint8_t ReadNext(Base base);
// The last byte of an open read, not acknowledged; no stop.
std::uint8_t ReadLast(Base base);
// Start, address, control byte, the value twice: the write stays open. The last
// acknowledge.
std::uint32_t OutputWrite(Base base, std::uint8_t chip, std::uint8_t control, std::uint8_t value);
// One more value byte in an open write: its acknowledge.
std::uint32_t OutputNext(Base base, std::uint8_t value);
// The held read of a capture block, one transfer: `control` written, a repeated
// start, then `count` bytes read (1 to AD_BLOCK_MAX_BYTES, else the range-check
// error before any port access), all but the last acknowledged, and the stop.
// 1 when the chip acknowledged its write address; else 0 and every byte 255.
std::uint32_t HeldRead(Base base, std::uint8_t chip, std::uint8_t control, std::uint8_t* bytes, std::uint32_t count);

}  // namespace korva::i2c
