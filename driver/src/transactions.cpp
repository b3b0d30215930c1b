#include "transactions.h"

#include <algorithm>

#include <korva/board/facts.h>
#include <korva/korva_i2c.h>

namespace korva::i2c {

namespace {

constexpr std::uint32_t kWriteAddress = korva::board::kWriteAddress;  // 1001 aaa 0
constexpr std::uint32_t kReadAddress = korva::board::kReadAddress;    // 1001 aaa 1

// (chip * 2) OR the fixed bits, computed wide and combined by OR: chips 8 to 127
// merge into the fixed bits (chip 8 is chip 0, chip 127 gives 0xFE/0xFF); 128 and
// more do not fit in a byte. Every caller has already sent its start condition,
// so that start is on the wire when the range check fails.
std::uint8_t AddressByte(std::uint8_t chip, std::uint32_t fixed) {
  const std::uint32_t address = (std::uint32_t{chip} * 2) | fixed;
  if (address > 0xFF) RangeCheckError();
  return static_cast<std::uint8_t>(address);
}

}  // namespace

// Leaves the bus idle.
std::uint32_t Check(Base base, std::uint8_t chip) {
  Start(base);
  WriteByte(base, AddressByte(chip, kWriteAddress));
  const std::uint32_t acknowledged = SlaveAck(base);
  Stop(base);
  return acknowledged;
}

// Leaves the bus idle. Acknowledges are clocked and not looked at: a missing
// converter does not stop the transaction.
void Write(Base base, std::uint8_t chip, std::uint8_t data) {
  Start(base);
  WriteByte(base, AddressByte(chip, kWriteAddress));
  SlaveAck(base);
  WriteByte(base, data);
  SlaveAck(base);
  Stop(base);
}

// Leaves the bus idle.
std::uint8_t Read(Base base, std::uint8_t chip) {
  Start(base);
  WriteByte(base, AddressByte(chip, kReadAddress));
  SlaveAck(base);
  ReadByte(base);
  Mack(base);
  ReadByte(base);
  Mack(base);
  const std::uint8_t value = ReadByte(base);
  Nack(base);
  Stop(base);
  return value;
}

// Leaves SDA high, SCL low, the converter still sending.
std::uint8_t ReadFirst(Base base, std::uint8_t chip) {
  Start(base);
  WriteByte(base, AddressByte(chip, kReadAddress));
  SlaveAck(base);
  const std::uint8_t value = ReadByte(base);
  Mack(base);
  return value;
}

// Leaves SDA high, SCL low, the converter still sending.
std::uint8_t ReadNext(Base base) {
  const std::uint8_t value = ReadByte(base);
  Mack(base);
  return value;
}

// Leaves SDA high, SCL low: the converter has stopped sending, and the next
// transaction's start ends the transfer.
std::uint8_t ReadLast(Base base) {
  const std::uint8_t value = ReadByte(base);
  Nack(base);
  return value;
}

// Leaves SDA released, SCL low, the write open.
std::uint32_t OutputWrite(Base base, std::uint8_t chip, std::uint8_t control, std::uint8_t value) {
  Start(base);
  WriteByte(base, AddressByte(chip, kWriteAddress));
  SlaveAck(base);
  WriteByte(base, control);
  SlaveAck(base);
  WriteByte(base, value);
  SlaveAck(base);
  WriteByte(base, value);
  return SlaveAck(base);
}

// Leaves SDA released, SCL low, the write open.
std::uint32_t OutputNext(Base base, std::uint8_t value) {
  WriteByte(base, value);
  return SlaveAck(base);
}

// Leaves the bus idle. The converter sends a fresh conversion at each byte's
// acknowledge; the acknowledges after the address are clocked and not looked
// at, as in every transaction. The bytes of a chip that did not answer are the
// undriven line's, whatever a disturbed line showed, as on an adapter.
std::uint32_t HeldRead(Base base, std::uint8_t chip, std::uint8_t control, std::uint8_t* bytes, std::uint32_t count) {
  if (count == 0 || count > AD_BLOCK_MAX_BYTES) RangeCheckError();
  Start(base);
  WriteByte(base, AddressByte(chip, kWriteAddress));
  const std::uint32_t acknowledged = SlaveAck(base);
  WriteByte(base, control);
  SlaveAck(base);
  Start(base);
  WriteByte(base, AddressByte(chip, kReadAddress));
  SlaveAck(base);
  for (std::uint32_t i = 0; i + 1 < count; ++i) {
    bytes[i] = ReadByte(base);
    Mack(base);
  }
  bytes[count - 1] = ReadByte(base);
  Nack(base);
  Stop(base);
  if (acknowledged == 0) std::fill(bytes, bytes + count, std::uint8_t{0xFF});
  return acknowledged;
}

}  // namespace korva::i2c
