#include "transactions.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include <korva/board/facts.h>
#include <korva/korva_i2c.h>

namespace korva::i2cdev {

namespace {

constexpr std::uint32_t kWriteAddress = korva::board::kWriteAddress;  // 1001 aaa 0

// The scan of the board control: the previous conversion and inputs 0 to 3.
constexpr std::uint16_t kScanBytes = 5;
// The longest read message i2c-dev takes, which is the longest block of both builds.
constexpr std::uint32_t kMaxReadMessage = 8192;
static_assert(kMaxReadMessage == AD_BLOCK_MAX_BYTES);
// What a read gives where no converter drives SDA: the line stays high.
constexpr std::uint8_t kUndriven = 0xFF;

// What the port driver would leave open on the bus after a call.
enum class Open : std::uint8_t { Nothing, Read, Write };

// Plain data, so that loading and unloading run no code of the library's own.
struct Transfer {
  Open open;
  std::uint16_t address;  // 7-bit address of the open transfer's chip
  std::uint8_t control;   // an open write's control byte
  std::uint8_t next;      // an open read's next byte in `ahead`
  std::uint8_t ahead[kScanBytes];
};
constinit Transfer g_transfer = {Open::Nothing, 0, 0, 0, {}};

// The port driver's address byte, (chip * 2) OR 0x90 computed wide, as a 7-bit
// address: chips 8 to 127 merge with the fixed bits as they do there (chip 8 is
// 0x48 like chip 0, chip 127 is 0x7F); 128 and more do not fit.
std::uint16_t Address(std::uint8_t chip) {
  const std::uint32_t byte = (std::uint32_t{chip} * 2) | kWriteAddress;
  if (byte > 0xFF) RangeCheckError();
  return static_cast<std::uint16_t>(byte >> 1);
}

// Every transaction begins here, as it begins with a start condition on the
// port: a base whose control register would lie beyond 0xFFFF fails first, then
// whatever the last call left open ends, and the adapter is opened if need be.
void Begin(Base port) {
  if (port > 0xFFFD) RangeCheckError();
  g_transfer.open = Open::Nothing;
  use_adapter(port);
}

i2c_msg Message(std::uint16_t address, std::uint16_t flags, std::uint8_t* bytes, std::uint16_t count) {
  return i2c_msg{address, flags, count, bytes};
}

// One read message; a converter that does not answer reads as the undriven line.
void ReadBytes(Base port, std::uint16_t address, std::uint8_t* bytes, std::uint16_t count) {
  i2c_msg message = Message(address, I2C_M_RD, bytes, count);
  if (transfer({&message, 1}, port) == Answer::NotAcknowledged) std::fill(bytes, bytes + count, kUndriven);
}

std::uint32_t WriteBytes(Base port, std::uint16_t address, std::uint8_t* bytes, std::uint16_t count) {
  i2c_msg message = Message(address, 0, bytes, count);
  return transfer({&message, 1}, port) == Answer::Acknowledged ? 1 : 0;
}

}  // namespace

void RangeCheckError() { throw std::range_error("Range check error"); }

void NotAvailable(const char* name) {
  throw std::logic_error(std::string("not available on an I2C adapter: ") + name +
                         " works the bus lines or port registers one step at a time, which only the "
                         "parallel-port driver can (use the transactions: KORVA_Check, KORVA_Write, "
                         "KORVA_Read, AD_Read, DA_Write)");
}

std::uint32_t Check(Base port, std::uint8_t chip) {
  Begin(port);
  std::uint8_t none = 0;
  return WriteBytes(port, Address(chip), &none, 0);
}

// The acknowledges are not looked at: a missing converter does not stop it.
void Write(Base port, std::uint8_t chip, std::uint8_t data) {
  Begin(port);
  WriteBytes(port, Address(chip), &data, 1);
}

std::uint8_t Read(Base port, std::uint8_t chip) {
  Begin(port);
  std::array<std::uint8_t, 3> bytes{};
  ReadBytes(port, Address(chip), bytes.data(), bytes.size());
  return bytes[2];
}

// One transfer keeps the converter's own sequence: it starts a conversion at the
// trailing edge of each acknowledge clock and sends the previous result while
// converting, so the five bytes are the conversion before the scan, then inputs
// 0 to 3 as the auto-increment steps on, each sampled one byte before it is
// sent. Were AD_Read and each AD_Next separate one-byte transfers instead, every
// transfer would start a conversion at its own address acknowledge and send the
// result converted in the transfer before, so each byte would be a sample one
// whole transfer older (a millisecond or more on a USB bridge); the kernel keeps
// only each transfer whole, so another program's transfer in between could move
// the input pointer; and the data sheet does not say whether the clock of the
// final not-acknowledge starts a conversion too: if it does, each one-byte read
// would step the input twice.
std::uint8_t ReadFirst(Base port, std::uint8_t chip) {
  Begin(port);
  const std::uint16_t address = Address(chip);
  Transfer read{Open::Read, address, 0, 1, {}};
  ReadBytes(port, address, read.ahead, kScanBytes);
  g_transfer = read;
  return read.ahead[0];
}

std::uint8_t ReadNext(Base port) {
  if (port > 0xFFFD) RangeCheckError();
  // No read open: nothing is sending, and the port driver reads the idle line.
  if (g_transfer.open != Open::Read) return kUndriven;
  if (g_transfer.next < kScanBytes) return g_transfer.ahead[g_transfer.next++];
  // Beyond the read-ahead: a new transfer of one byte, which the converter
  // answers with the result it converted while sending the last byte before.
  g_transfer.open = Open::Nothing;
  std::uint8_t byte = 0;
  ReadBytes(port, g_transfer.address, &byte, 1);
  g_transfer.open = Open::Read;
  return byte;
}

std::uint8_t ReadLast(Base port) {
  const std::uint8_t byte = ReadNext(port);
  g_transfer.open = Open::Nothing;
  return byte;
}

// The control byte and the read in one transfer (a repeated start between
// them), so that no other program's transfer comes between the two, and the
// whole block one read message: the converter sends a fresh conversion at each
// byte, as on the port.
std::uint32_t HeldRead(Base port, std::uint8_t chip, std::uint8_t control, std::uint8_t* bytes, std::uint32_t count) {
  if (count == 0 || count > kMaxReadMessage) RangeCheckError();
  Begin(port);
  const std::uint16_t address = Address(chip);
  i2c_msg messages[] = {Message(address, 0, &control, 1),
                        Message(address, I2C_M_RD, bytes, static_cast<std::uint16_t>(count))};
  if (transfer(messages, port) == Answer::NotAcknowledged) {
    std::fill(bytes, bytes + count, kUndriven);
    return 0;
  }
  return 1;
}

std::uint32_t OutputWrite(Base port, std::uint8_t chip, std::uint8_t control, std::uint8_t value) {
  Begin(port);
  const std::uint16_t address = Address(chip);
  std::uint8_t bytes[] = {control, value, value};
  const std::uint32_t acknowledged = WriteBytes(port, address, bytes, sizeof bytes);
  g_transfer = Transfer{Open::Write, address, control, 0, {}};
  return acknowledged;
}

// The converter takes the first byte of a write as its control byte, so a new
// transfer sends the open write's control byte again before the value.
std::uint32_t OutputNext(Base port, std::uint8_t value) {
  if (port > 0xFFFD) RangeCheckError();
  // No write open: nobody receives the byte, and nobody acknowledges it.
  if (g_transfer.open != Open::Write) return 0;
  std::uint8_t bytes[] = {g_transfer.control, value};
  g_transfer.open = Open::Nothing;
  const std::uint32_t acknowledged = WriteBytes(port, g_transfer.address, bytes, sizeof bytes);
  g_transfer.open = Open::Write;
  return acknowledged;
}

}  // namespace korva::i2cdev
