#include "korva/testing/failing_file_calls.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <system_error>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

using korva::testing::FileCall;

std::mutex g_mutex;
std::atomic<bool> g_armed{false};
FileCall g_call = FileCall::Close;  // under g_mutex, as the two below
std::filesystem::path g_path;       // canonical
int g_error = 0;

// The error that `call` on a file at `path` (canonical) is to fail with, or 0.
int armed_failure(FileCall call, const std::filesystem::path& path) {
  std::lock_guard lock(g_mutex);
  if (call != g_call) return 0;
  return path == g_path || path.parent_path() == g_path.parent_path() ? g_error : 0;
}

int armed_failure(FileCall call, int fd) {
  if (!g_armed.load()) return 0;
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0 || target[0] != '/') return 0;  // a pipe, a socket
  return armed_failure(call, std::filesystem::path(std::string(target, static_cast<std::size_t>(n))));
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace korva::testing {

void fail_file_call(FileCall call, const std::string& path, int error) {
  std::lock_guard lock(g_mutex);
  g_call = call;
  g_path = std::filesystem::weakly_canonical(path);
  g_error = error;
  g_armed = true;
}

void stop_failing_file_calls() { g_armed = false; }

}  // namespace korva::testing

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto libc_write = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (const int failure = armed_failure(FileCall::Write, fd)) {
    errno = failure;
    return -1;
  }
  return libc_write(fd, data, size);
}

extern "C" int fsync(int fd) {
  static const auto libc_fsync = next<int (*)(int)>("fsync");
  if (const int failure = armed_failure(FileCall::Fsync, fd)) {
    errno = failure;
    return -1;
  }
  return libc_fsync(fd);
}

extern "C" int close(int fd) {
  static const auto libc_close = next<int (*)(int)>("close");
  const int failure = armed_failure(FileCall::Close, fd);
  const int result = libc_close(fd);
  if (result == 0 && failure != 0) {
    errno = failure;
    return -1;
  }
  return result;
}

extern "C" int rename(const char* from, const char* to) {
  static const auto libc_rename = next<int (*)(const char*, const char*)>("rename");
  if (g_armed.load()) {
    std::error_code unresolved;
    const auto onto = std::filesystem::weakly_canonical(to, unresolved);
    if (const int failure = unresolved ? 0 : armed_failure(FileCall::Rename, onto)) {
      errno = failure;
      return -1;
    }
  }
  return libc_rename(from, to);
}
