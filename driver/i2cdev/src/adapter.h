// The board's I2C adapter: which device serves it, opening it with errors a user
// can act on, and one transfer with the kernel's answer sorted into what the
// converters said and what went wrong.
#pragma once

#include <linux/i2c.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>

namespace korva::i2cdev {

// The port base the board control passes; it names the board in messages.
using Base = std::uint16_t;

// The variable through which a launcher names the adapter for its child.
inline constexpr const char kDeviceVariable[] = "KORVA_I2C_DEVICE";

// Every failure of the adapter: what() names the device and what to do.
class AdapterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A transfer that the adapter failed (a timeout, a bus error, an adapter that
// has gone): a std::system_error with the kernel's error number, so that a
// caller in another library (the board control) can tell a device that does
// not answer from its other errors, and whose what() is the whole message.
class TransferError : public std::system_error {
 public:
  TransferError(int error, std::string what)
      : std::system_error(error, std::generic_category()), what_(std::move(what)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

// "0x378"
std::string hex(unsigned value);

// The adapter's device path from KORVA_I2C_DEVICE: an absolute path under /dev
// made of plain path characters, with no "." or ".." step. Throws AdapterError
// naming the variable and the board's port otherwise.
std::string device_from_environment(Base port);

// Opens the adapter at `path` through the adapter service and checks that it
// makes plain I2C transfers; returns the descriptor. Throws AdapterError.
int open_adapter(const std::string& path, Base port);

// How the addressed converter answered a transfer.
enum class Answer { Acknowledged, NotAcknowledged };

// The adapter of the board at `port`, opened at the first transaction and kept
// for the life of the process (a failed open keeps nothing: the next
// transaction tries again).
void use_adapter(Base port);

// One transfer on the adapter opened by use_adapter. No acknowledge (ENXIO for
// the address, EREMOTEIO for a data byte) is an answer; any other failure closes
// the adapter, so that the next transaction opens it again (an adapter
// unplugged and plugged in again is a new device behind the same name), and
// throws TransferError naming the device, the converter's address and what to do.
Answer transfer(std::span<i2c_msg> messages, Base port);

}  // namespace korva::i2cdev
