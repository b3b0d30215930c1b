// The real I2C adapter service: Linux i2c-dev through open and two ioctls.
#include <korva/bus_operation.h>
#include <korva/i2cdev.h>

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>

#include "korva/buslock/export_guard.h"
#include "korva/buslock/operations.h"
#include "korva/buslock/user_bus.h"

namespace {

// The character-device major of i2c-dev: every /dev/i2c-N carries it.
constexpr unsigned kI2cDevMajor = 89;

bool is_adapter_node(const struct stat& st) { return S_ISCHR(st.st_mode) && major(st.st_rdev) == kI2cDevMajor; }

// The Linux I2C core keeps each transfer whole; an operation of several
// transfers (a scan: the control byte written, then the read) is kept whole by
// the adapter's bus, taken at the operation's first transfer and given up at
// its end: the user's turn on it, and its flock against everyone else.
using Bus = korva::buslock::NodeBus;
using Access = korva::buslock::ThreadOperations<Bus>::Access;

constinit thread_local korva::buslock::ThreadOperations<Bus> t_operations;

struct Adapter {
  std::string path;
  std::unique_ptr<Bus> bus;  // made at the first transfer
};

// The adapters this process opened, by descriptor; made on first use and never
// destroyed, so that loading and unloading run no code.
std::map<int, Adapter>& adapters() {
  static auto* open = new std::map<int, Adapter>;
  return *open;
}

}  // namespace

extern "C" {

int i2cdev_open(const char* path) {
  // Opening a device can act on it (a serial line raises its modem lines, a tape
  // rewinds when closed): another driver's node is refused before it is opened.
  // Other files are opened so that the error says what the user can mend
  // (permission, not a device), and checked again on the open descriptor.
  struct stat st {};
  if (::lstat(path, &st) != 0) return -errno;
  if (S_ISLNK(st.st_mode)) return -ELOOP;
  if (S_ISCHR(st.st_mode) && !is_adapter_node(st)) return -ENOTTY;
  const int fd = ::open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -errno;
  if (::fstat(fd, &st) != 0 || !is_adapter_node(st)) {
    ::close(fd);
    return -ENOTTY;
  }
  adapters()[fd] = Adapter{path, nullptr};
  return fd;
}

int i2cdev_functions(int fd, unsigned long* functions) {
  return ::ioctl(fd, I2C_FUNCS, functions) < 0 ? -errno : 0;
}

// Its errors reach a caller that catches them (the driver); any other is told
// them on standard error, and gets -EIO.
int i2cdev_transfer(int fd, struct i2c_msg* messages, unsigned count) {
  return korva::buslock::c_export("libkorva_i2cdev.so", "i2cdev_transfer", -EIO, [&] {
    i2c_rdwr_ioctl_data data{messages, count};
    const auto adapter = adapters().find(fd);
    if (adapter == adapters().end()) return ::ioctl(fd, I2C_RDWR, &data) < 0 ? -errno : 0;
    if (!adapter->second.bus)
      adapter->second.bus = std::make_unique<Bus>(fd, "the I2C adapter " + adapter->second.path);
    const Access bus(t_operations, *adapter->second.bus);
    return ::ioctl(fd, I2C_RDWR, &data) < 0 ? -errno : 0;
  });
}

// The driver closes an adapter that failed a transfer, which it does in the
// middle of an operation: the bus is given up before it is destroyed.
void i2cdev_close(int fd) {
  if (const auto adapter = adapters().find(fd); adapter != adapters().end()) {
    if (adapter->second.bus) t_operations.release(*adapter->second.bus);
    adapters().erase(adapter);
  }
  ::close(fd);
}

}  // extern "C"

extern "C" {

void korva_bus_begin(void) { t_operations.begin(); }

void korva_bus_end(void) { t_operations.end(); }

long long korva_bus_taken_ns(void) { return t_operations.taken_ns(); }

}  // extern "C"
