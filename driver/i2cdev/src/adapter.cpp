#include "adapter.h"

#include <korva/i2cdev.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace korva::i2cdev {

namespace {

constexpr std::size_t kLongestPath = 255;

// The adapter in use: plain data, so that loading and unloading the library run
// no code of its own.
constinit int g_fd = -1;
constinit char g_path[kLongestPath + 1] = {};

const char kListHint[] = "i2cdetect -l lists the adapters";

std::string board(Base port) { return "the board at " + hex(port); }

// Letters, digits and "/_-.:+": every name the kernel and udev give an adapter.
bool plain_path_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("/_-.:+").find(c) != std::string_view::npos;
}

// The value as a message may show it: at most 80 characters, the others as '?'.
std::string shown(std::string_view value) {
  std::string out;
  for (char c : value.substr(0, 80)) out += plain_path_character(c) ? c : '?';
  if (value.size() > 80) out += "...";
  return out;
}

bool has_dot_step(std::string_view path) {
  for (std::size_t at = 0; at != std::string_view::npos;) {
    const std::size_t next = path.find('/', at + 1);
    const std::string_view step = path.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
    if (step.empty() || step == "." || step == "..") return true;
    at = next;
  }
  return false;
}

[[noreturn]] void fail_open(int error, const std::string& path, Base port) {
  const std::string where = board(port);
  switch (error) {
    case ENOENT:
      throw AdapterError("no I2C adapter for " + where + ": " + path +
                         " does not exist (load the i2c-dev kernel module: modprobe i2c-dev; " + kListHint + ")");
    case EACCES:
    case EPERM:
      throw AdapterError("cannot use the I2C adapter for " + where + ": permission denied on " + path +
                         " (add your user to group i2c, then log in again)");
    case ENXIO:
    case ENODEV:
      throw AdapterError("no I2C adapter for " + where + ": " + path +
                         " has no adapter behind it (plug the adapter in or load its kernel module; " + kListHint + ")");
    case ELOOP:
      throw AdapterError("cannot use the I2C adapter for " + where + ": " + path +
                         " is a symbolic link (name the adapter's own node, e.g. /dev/i2c-1)");
    case ENOTTY:
    case EINVAL:
    case EISDIR:
      throw AdapterError("cannot use the I2C adapter for " + where + ": " + path +
                         " is not an I2C adapter (name an adapter's node /dev/i2c-N; " + kListHint + ")");
    case EBUSY:
      throw AdapterError("the I2C adapter for " + where + " is in use: " + path +
                         " is busy: the kernel refused to open it (check that no other driver holds the adapter)");
    default:
      throw AdapterError("cannot use the I2C adapter for " + where + ": " + path + ": " + std::strerror(error) +
                         " (check that the adapter is present)");
  }
}

}  // namespace

std::string hex(unsigned value) {
  char text[12];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string device_from_environment(Base port) {
  const char* value = std::getenv(kDeviceVariable);
  const std::string where = board(port);
  if (value == nullptr || *value == '\0') {
    throw AdapterError("no I2C adapter is named for " + where + ": " + kDeviceVariable +
                       " is not set (start the program through the launcher with the board setting "
                       "i2c DEVICE, e.g. i2c /dev/i2c-1)");
  }
  const std::string_view path(value);
  bool plain = path.size() <= kLongestPath;
  for (char c : path) plain = plain && plain_path_character(c);
  if (!plain || path.rfind("/dev/", 0) != 0 || has_dot_step(path)) {
    throw AdapterError("no I2C adapter for " + where + ": " + kDeviceVariable + "=" + shown(path) +
                       " is not a device path under /dev (name the adapter's node, e.g. /dev/i2c-1)");
  }
  return std::string(path);
}

int open_adapter(const std::string& path, Base port) {
  const int fd = i2cdev_open(path.c_str());
  if (fd < 0) fail_open(-fd, path, port);
  unsigned long functions = 0;
  if (const int result = i2cdev_functions(fd, &functions); result < 0) {
    i2cdev_close(fd);
    fail_open(-result, path, port);
  }
  if ((functions & I2C_FUNC_I2C) == 0) {
    i2cdev_close(fd);
    throw AdapterError("cannot use the I2C adapter for " + board(port) + ": " + path +
                       " makes only SMBus commands, not plain I2C transfers (use an adapter that makes "
                       "I2C transfers, e.g. a Raspberry Pi's own bus or an MCP2221)");
  }
  return fd;
}

void use_adapter(Base port) {
  if (g_fd >= 0) return;
  const std::string path = device_from_environment(port);
  g_fd = open_adapter(path, port);
  std::memcpy(g_path, path.c_str(), path.size() + 1);
}

Answer transfer(std::span<i2c_msg> messages, Base port) {
  const int result = i2cdev_transfer(g_fd, messages.data(), static_cast<unsigned>(messages.size()));
  if (result == 0) return Answer::Acknowledged;
  const int error = -result;
  if (error == ENXIO || error == EREMOTEIO) return Answer::NotAcknowledged;
  const std::string device = g_path;
  const std::string what = "the I2C adapter " + device + " failed a transfer to " + hex(messages[0].addr) +
                           " for " + board(port) + ": " + std::strerror(error);
  // Nothing is kept from a failed transfer: the next transaction opens the
  // adapter again.
  i2cdev_close(g_fd);
  g_fd = -1;
  switch (error) {
    case ENODEV:
    case ESHUTDOWN:
      throw TransferError(error, what + " (the adapter has gone: plug it in again)");
    case ETIMEDOUT:
    case EAGAIN:
    case EBUSY:
      throw TransferError(error, what + " (the bus is held or disturbed: check the wiring, the pull-up resistors "
                                        "and that no other master drives the bus)");
    case EOPNOTSUPP:
      throw TransferError(error, what + " (the adapter cannot make this transfer)");
    default:
      throw TransferError(error, what + " (check the adapter and the wiring)");
  }
}

}  // namespace korva::i2cdev
