#include "korva/buslock/user_bus.h"

#include <pthread.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "korva/buslock/memory_guard.h"
#include "korva/buslock/robust_mutex.h"

namespace korva::buslock {

namespace {

constexpr std::uint32_t kMagic = 0x4B425553;  // "KBUS"

[[noreturn]] void fail(const std::string& what, int error) {
  throw std::system_error(error, std::generic_category(), what);
}

// Who may remove what another user left under a name of the user's: its owner
// (where the folder lets them) or root.
std::string who_removes(const struct stat& st) {
  if (st.st_uid == ::geteuid()) return "you";
  return st.st_uid == 0 ? "root" : "its owner (" + user_text(st.st_uid) + ") or root";
}

// "is a folder owned by user ann, uid 1001; ..." for what is found at `path`
// where a private file or folder of the user's was wanted.
std::string refusal(const std::string& path, const struct stat& st, const std::string& wanted) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  const bool own = st.st_uid == ::geteuid();
  std::string what = path + " is not " + wanted + ": it is " + file_kind_text(st.st_mode) + " owned by " +
                     (own ? "you (" + user_text(st.st_uid) + ")" : user_text(st.st_uid)) + " with permissions " +
                     mode + "; ";
  const std::string remove = S_ISDIR(st.st_mode) ? "rm -r " + path : "rm " + path;
  if (own) return what + "remove it (" + remove + "), then start the program again";
  return what + who_removes(st) + " must remove it (" + remove + "), then start the program again";
}

// A folder of the user's own that no one else may enter, opened as a descriptor
// so that whatever happens to its name meanwhile, what was checked is what is used.
int open_private_folder(const std::string& path, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) {
    const int error = errno;
    if (why != nullptr && ::lstat(path.c_str(), &st) == 0) *why = refusal(path, st, "a folder of yours that only you may enter");
    if (why != nullptr && why->empty()) *why = "cannot open " + path + ": " + std::strerror(error);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    if (why != nullptr) *why = refusal(path, st, "a folder of yours that only you may enter");
    ::close(fd);
    return -1;
  }
  return fd;
}

// The host's name as a file name may carry it: the fallback folder may be in a
// home folder that several machines share, whose devices are not the same.
std::string host_text() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  std::string out;
  for (const char* c = name; *c != '\0' && out.size() < 64; ++c)
    out += (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' || *c == '.') ? *c : '_';
  return out.empty() ? "localhost" : out;
}

struct Place {
  std::string folder;
  std::string prefix;  // of the memory's file name
};

Place memory_place() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    const int fd = open_private_folder(runtime, nullptr);
    if (fd >= 0) {
      ::close(fd);
      return {runtime, "korvalab-bus-"};
    }
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    fail("cannot find a folder for the bus memory: neither XDG_RUNTIME_DIR nor HOME names a folder of yours", ENOENT);
  }
  const std::string cache = std::string(home) + "/.cache";
  const std::string folder = cache + "/korvalab";
  // Missing folders are made for the user alone; the last is checked, as a
  // descriptor, to be the user's own that no one else may enter.
  if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) fail("cannot make " + cache, errno);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) fail("cannot make " + folder, errno);
  std::string why;
  const int fd = open_private_folder(folder, &why);
  if (fd < 0) fail("cannot keep the bus memory in " + folder + ": " + why, EPERM);
  ::close(fd);
  return {folder, "bus-" + host_text() + "-"};
}

// The memory's file name: the file system and inode of the device's node, which
// every program that opens that node finds alike.
std::string memory_file(const Place& place, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail("cannot examine the device", errno);
  return place.folder + "/" + place.prefix + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

}  // namespace

struct UserBus::Shared {
  std::atomic<std::uint32_t> magic;
  pthread_mutex_t mutex;  // process-shared, robust, priority-inheriting
};

std::string UserBus::memory_folder() { return memory_place().folder; }

std::string UserBus::memory_path(int fd) { return memory_file(memory_place(), fd); }

UserBus::UserBus(int fd, std::string name) : fd_(fd), name_(std::move(name)) { attach(); }

void UserBus::attach() {
  const Place place = memory_place();
  memory_ = memory_file(place, fd_);
  const std::string where = "the bus memory " + memory_ + " of " + name_;
  std::string why;
  const int folder = open_private_folder(place.folder, &why);
  if (folder < 0) fail("cannot use " + where + ": " + why, EPERM);
  const std::string file = memory_.substr(place.folder.size() + 1);
  // Not through a link, and without waiting on a pipe planted in its place.
  const int mem = ::openat(folder, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  const int open_error = errno;
  struct stat st {};
  if (mem < 0) {
    const bool found = ::fstatat(folder, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(folder);
    if (found) fail(refusal(memory_, st, "the bus memory of " + name_), EPERM);
    fail("cannot open " + where, open_error);
  }
  ::close(folder);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{mem};
  if (::fstat(mem, &st) != 0) fail("cannot examine " + where, errno);
  // Only a private file of the user's own: another user's could hold the
  // user's programs up, or make them take turns with nobody.
  if (st.st_uid != ::geteuid() || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0) {
    fail(refusal(memory_, st, "the bus memory of " + name_), EPERM);
  }
  // Whoever holds the file lock makes the memory or finds it made; a maker that
  // died half-way leaves it to the next. Memory cut short (to 0 by truncate) is
  // made anew the same way.
  if (::flock(mem, LOCK_EX) != 0) fail("cannot lock " + where, errno);
  if (st.st_size == 0 && ::ftruncate(mem, sizeof(Shared)) != 0) fail("cannot make " + where, errno);
  if (::fstat(mem, &st) != 0 || st.st_size != static_cast<off_t>(sizeof(Shared))) {
    fail(where + " has the wrong size (remove it: rm " + memory_ + ")", EINVAL);
  }
  void* map = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, mem, 0);
  if (map == MAP_FAILED) fail("cannot map " + where, errno);
  shared_ = static_cast<Shared*>(map);
  guard_ = guard_memory(map, sizeof(Shared));
  if (shared_->magic.load(std::memory_order_acquire) != kMagic) {
    init_bus_mutex(&shared_->mutex);
    shared_->magic.store(kMagic, std::memory_order_release);
  }
  ::flock(mem, LOCK_UN);
}

// Memory that was cut short stays mapped (its zeros), as does memory that the
// thread's list of held locks still reaches into.
void UserBus::detach() noexcept {
  if (shared_ == nullptr) return;
  const bool cut = memory_cut(guard_);
  unguard_memory(guard_);
  guard_ = -1;
  if (!cut && !held_locks_reach(shared_, sizeof(Shared))) ::munmap(shared_, sizeof(Shared));
  shared_ = nullptr;
}

UserBus::~UserBus() { detach(); }

void UserBus::take() {
  if (!memory_cut(guard_)) {
    std::string damage;
    const int r = take_bus_mutex(&shared_->mutex, memory_, &damage);
    if (!memory_cut(guard_)) {
      if (!damage.empty()) {
        fail("the bus memory of " + name_ + " is damaged (" + damage + "); remove it (rm " + memory_ +
                 "), then start the program again",
             EINVAL);
      }
      if (r == ETIMEDOUT) {
        const pid_t tid = robust_mutex_holder(&shared_->mutex);
        throw BusHeld(name_ + " is in use: " + held_text(tid > 0 ? describe_process(tid) : std::nullopt));
      }
      if (r != 0) fail("cannot take " + name_ + " for an operation", r);
      return;
    }
    // Whatever was taken lies in the zeros that replaced the memory: nobody
    // shares it, and it is not given back.
  }
  // Cut short since the last operation, or while taking it: this operation
  // fails, and the memory is made anew for the next.
  const std::string cut = memory_;
  detach();
  attach();
  fail("the bus memory " + cut + " of " + name_ +
           " was cut short (as truncate does) while this program used it; it is made anew at the next operation",
       EIO);
}

void UserBus::give() noexcept { pthread_mutex_unlock(&shared_->mutex); }

namespace {

// The process that holds an flock of the node open as `fd`, from /proc/locks
// ("1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF").
std::optional<Holder> flock_holder(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  char node[64];
  std::snprintf(node, sizeof node, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::string number, kind, advisory, mode, where;
    long pid = 0;
    if (words >> number >> kind >> advisory >> mode >> pid >> where && kind == "FLOCK" && where == node && pid > 0)
      return describe_process(static_cast<pid_t>(pid));
  }
  return std::nullopt;
}

}  // namespace

void NodeBus::take() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHoldLimitSeconds);
  user_.take();
  // Only another user's program can hold the flock now: it is rare, and a short
  // poll serves it.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error != EWOULDBLOCK && error != EINTR) {
      user_.give();
      fail("cannot lock " + user_.name() + " for an operation", error);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      user_.give();
      throw BusHeld(user_.name() + " is in use: " + held_text(flock_holder(fd_)));
    }
    ::usleep(200);
  }
}

void NodeBus::give() noexcept {
  ::flock(fd_, LOCK_UN);
  user_.give();
}

}  // namespace korva::buslock
