#include "fake_node.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned kI2cDevMajor = 89;
constexpr int kMostFds = 1024;

bool g_fake[kMostFds] = {};
int g_transfers = 0;
int g_fail_at = 0;
int g_fail_error = 0;
int g_opens = 0;
int g_closes = 0;

template <class Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// The file that stands for `path`, or null when `path` is not the fake node.
const char* file_for(const char* path) {
  const char* name = std::getenv("KORVA_FAKE_NODE_NAME");
  const char* file = std::getenv("KORVA_FAKE_NODE_FILE");
  if (path == nullptr || name == nullptr || file == nullptr || std::strcmp(path, name) != 0) return nullptr;
  return file;
}

bool fake(int fd) { return fd >= 0 && fd < kMostFds && g_fake[fd]; }

void as_node(struct stat* st) {
  st->st_mode = S_IFCHR | (st->st_mode & 07777);
  st->st_rdev = makedev(kI2cDevMajor, 7);
}

int open_with(const char* symbol, const char* path, int flags, mode_t mode) {
  using Open = int (*)(const char*, int, ...);
  const char* file = file_for(path);
  const int fd = next<Open>(symbol)(file != nullptr ? file : path, flags, mode);
  if (file != nullptr && fd >= 0 && fd < kMostFds) {
    g_fake[fd] = true;
    ++g_opens;
  }
  return fd;
}

}  // namespace

extern "C" {

void fake_node_fail_transfer(int number, int error) {
  g_fail_at = number;
  g_fail_error = error;
}
int fake_node_transfers(void) { return g_transfers; }
int fake_node_opens(void) { return g_opens; }
int fake_node_closes(void) { return g_closes; }

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  return open_with("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  return open_with("open64", path, flags, mode);
}

int close(int fd) {
  if (fake(fd)) {
    g_fake[fd] = false;
    ++g_closes;
  }
  return next<int (*)(int)>("close")(fd);
}

int lstat(const char* path, struct stat* st) {
  const char* file = file_for(path);
  const int r = next<int (*)(const char*, struct stat*)>("lstat")(file != nullptr ? file : path, st);
  if (r == 0 && file != nullptr) as_node(st);
  return r;
}

int fstat(int fd, struct stat* st) {
  const int r = next<int (*)(int, struct stat*)>("fstat")(fd, st);
  if (r == 0 && fake(fd)) as_node(st);
  return r;
}

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (!fake(fd)) return next<int (*)(int, unsigned long, void*)>("ioctl")(fd, request, arg);
  if (request == I2C_FUNCS) {
    *static_cast<unsigned long*>(arg) = I2C_FUNC_I2C;
    return 0;
  }
  if (request != I2C_RDWR) {
    errno = ENOTTY;
    return -1;
  }
  const auto* data = static_cast<i2c_rdwr_ioctl_data*>(arg);
  if (++g_transfers == g_fail_at) {
    errno = g_fail_error;
    return -1;
  }
  // A converter whose every input reads 128.
  for (unsigned m = 0; m < data->nmsgs; ++m)
    if ((data->msgs[m].flags & I2C_M_RD) != 0) std::memset(data->msgs[m].buf, 0x80, data->msgs[m].len);
  return static_cast<int>(data->nmsgs);
}

}  // extern "C"
