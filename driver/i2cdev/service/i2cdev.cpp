// The real I2C adapter service: Linux i2c-dev through open and two ioctls.
#include <korva/i2cdev.h>

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The character-device major of i2c-dev: every /dev/i2c-N carries it.
constexpr unsigned kI2cDevMajor = 89;

bool is_adapter_node(const struct stat& st) { return S_ISCHR(st.st_mode) && major(st.st_rdev) == kI2cDevMajor; }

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
  // One program of the board per adapter, as a parallel port is claimed by one:
  // a scan is two transfers, and another program's between them would move the
  // converter's input pointer. The lock goes with the descriptor.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    return -EBUSY;
  }
  return fd;
}

int i2cdev_functions(int fd, unsigned long* functions) {
  return ::ioctl(fd, I2C_FUNCS, functions) < 0 ? -errno : 0;
}

int i2cdev_transfer(int fd, struct i2c_msg* messages, unsigned count) {
  i2c_rdwr_ioctl_data data{messages, count};
  return ::ioctl(fd, I2C_RDWR, &data) < 0 ? -errno : 0;
}

void i2cdev_close(int fd) { ::close(fd); }

}  // extern "C"

extern "C" {

// The adapter is locked for the life of the process, so every operation on it
// is whole already (korva/bus_operation.h).
void korva_bus_begin(void) {}

void korva_bus_end(void) {}

}  // extern "C"
