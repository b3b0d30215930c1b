#include "korva/testing/held_syncs.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_holding = false;            // under g_mutex, as what follows
std::string g_folder;              // canonical, ending in '/'
int g_waiting = 0, g_held = 0;

// Whether `fd` is a file in the held folder (its path as the kernel tells it,
// " (deleted)" after it for a removed one).
bool in_held_folder(int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  const std::string path(target, static_cast<std::size_t>(n));
  const std::lock_guard lock(g_mutex);
  return path.compare(0, g_folder.size(), g_folder) == 0;
}

void wait_if_held(int fd) {
  {
    const std::lock_guard lock(g_mutex);
    if (!g_holding) return;
  }
  if (!in_held_folder(fd)) return;
  std::unique_lock lock(g_mutex);
  if (!g_holding) return;
  ++g_waiting;
  ++g_held;
  g_changed.notify_all();
  g_changed.wait(lock, [] { return !g_holding; });
  --g_waiting;
  g_changed.notify_all();
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace korva::testing {

HeldSyncs::HeldSyncs(const std::filesystem::path& folder) {
  const std::lock_guard lock(g_mutex);
  g_folder = std::filesystem::weakly_canonical(folder).string() + "/";
  g_held = 0;
  g_holding = true;
}

HeldSyncs::~HeldSyncs() { release(); }

bool HeldSyncs::wait_until_holding(int syncs, std::chrono::milliseconds most) const {
  std::unique_lock lock(g_mutex);
  return g_changed.wait_for(lock, most, [&] { return g_waiting >= syncs; });
}

int HeldSyncs::holding() const {
  const std::lock_guard lock(g_mutex);
  return g_waiting;
}

int HeldSyncs::held() const {
  const std::lock_guard lock(g_mutex);
  return g_held;
}

void HeldSyncs::release() {
  const std::lock_guard lock(g_mutex);
  g_holding = false;
  g_changed.notify_all();
}

bool HeldSyncs::returns_while_held(const std::function<void()>& call, std::chrono::milliseconds most) {
  std::mutex mutex;
  std::condition_variable ended;
  bool returned = false;
  std::thread caller([&] {
    call();
    const std::lock_guard lock(mutex);
    returned = true;
    ended.notify_all();
  });
  bool in_time = false;
  {
    std::unique_lock lock(mutex);
    in_time = ended.wait_for(lock, most, [&] { return returned; });
  }
  const bool still_held = holding() > 0;
  release();
  caller.join();
  return in_time && still_held;
}

}  // namespace korva::testing

extern "C" int fdatasync(int fd) {
  static const auto libc_fdatasync = next<int (*)(int)>("fdatasync");
  wait_if_held(fd);
  return libc_fdatasync(fd);
}

extern "C" int fsync(int fd) {
  static const auto libc_fsync = next<int (*)(int)>("fsync");
  wait_if_held(fd);
  return libc_fsync(fd);
}
