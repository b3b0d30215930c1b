#include "korva/testing/failing_file_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <system_error>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace {

using korva::testing::FileCall;

std::mutex g_mutex;
std::atomic<bool> g_armed{false};
FileCall g_call = FileCall::Close;  // under g_mutex, as the two below
std::filesystem::path g_path;       // canonical
int g_error = 0;
std::filesystem::path g_watched;                       // canonical, under g_mutex as the one below
std::function<void(int)> g_on_write;
std::atomic<bool> g_watching{false};

// The canonical path of the file open as `fd`, or empty (a pipe, a socket).
std::filesystem::path path_of(int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0 || target[0] != '/') return {};
  return std::string(target, static_cast<std::size_t>(n));
}

// The error that `call` on a file at `path` (canonical) is to fail with, or 0.
int armed_failure(FileCall call, const std::filesystem::path& path) {
  std::lock_guard lock(g_mutex);
  if (call != g_call) return 0;
  return path == g_path || path.parent_path() == g_path.parent_path() ? g_error : 0;
}

int armed_failure(FileCall call, int fd) {
  if (!g_armed.load()) return 0;
  const auto path = path_of(fd);
  return path.empty() ? 0 : armed_failure(call, path);
}

// Tells the watcher of writes about a write to `fd` in its folder.
void tell_write(int fd) {
  if (!g_watching.load()) return;
  std::function<void(int)> seen;
  {
    std::lock_guard lock(g_mutex);
    const auto path = path_of(fd);
    if (path.empty() || path.parent_path() != g_watched.parent_path()) return;
    seen = g_on_write;
  }
  seen(fd);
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

void watch_writes(const std::string& path, std::function<void(int fd)> seen) {
  std::lock_guard lock(g_mutex);
  g_watched = std::filesystem::weakly_canonical(path);
  g_on_write = std::move(seen);
  g_watching = true;
}

void stop_failing_file_calls() {
  g_armed = false;
  g_watching = false;
}

}  // namespace korva::testing

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto libc_write = next<ssize_t (*)(int, const void*, size_t)>("write");
  tell_write(fd);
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

// The failure armed for a rename onto `to`, a name in the folder open as `at`
// (AT_FDCWD: the current one), or 0.
int rename_failure(int at, const char* to) {
  if (!g_armed.load()) return 0;
  std::filesystem::path onto = to;
  if (onto.is_relative()) onto = (at == AT_FDCWD ? std::filesystem::current_path() : path_of(at)) / onto;
  std::error_code unresolved;
  onto = std::filesystem::weakly_canonical(onto, unresolved);
  return unresolved ? 0 : armed_failure(FileCall::Rename, onto);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto libc_rename = next<int (*)(const char*, const char*)>("rename");
  if (const int failure = rename_failure(AT_FDCWD, to)) {
    errno = failure;
    return -1;
  }
  return libc_rename(from, to);
}

extern "C" int renameat(int from_at, const char* from, int to_at, const char* to) {
  static const auto libc_renameat = next<int (*)(int, const char*, int, const char*)>("renameat");
  if (const int failure = rename_failure(to_at, to)) {
    errno = failure;
    return -1;
  }
  return libc_renameat(from_at, from, to_at, to);
}
