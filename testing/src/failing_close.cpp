#include "korva/testing/failing_close.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::atomic<bool> g_armed{false};
std::string g_path;  // canonical, under g_mutex
int g_error = 0;

// The error that closing `fd` is to fail with, or 0.
int armed_failure(int fd) {
  if (!g_armed.load()) return 0;
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return 0;
  std::lock_guard lock(g_mutex);
  return std::string(target, static_cast<std::size_t>(n)) == g_path ? g_error : 0;
}

}  // namespace

namespace korva::testing {

void fail_close_of(const std::string& path, int error) {
  std::lock_guard lock(g_mutex);
  g_path = std::filesystem::weakly_canonical(path).string();
  g_error = error;
  g_armed = true;
}

void stop_failing_close() { g_armed = false; }

}  // namespace korva::testing

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const auto libc_close = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  const int failure = armed_failure(fd);
  const int result = libc_close(fd);
  if (result == 0 && failure != 0) {
    errno = failure;
    return -1;
  }
  return result;
}
