#include "korva/buslock/user_bus.h"

#include <pthread.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "korva/buslock/robust_mutex.h"

namespace korva::buslock {

namespace {

constexpr std::uint32_t kMagic = 0x4B425553;  // "KBUS"

[[noreturn]] void fail(const std::string& what, int error) {
  throw std::system_error(error, std::generic_category(), what);
}

// The shared memory's name: the user, then the file system and inode of the
// device's node, which every program that opens that node finds alike.
std::string shared_name(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail("cannot examine the device", errno);
  return "/korvalab-bus-" + std::to_string(::geteuid()) + "-" + std::to_string(st.st_dev) + "-" +
         std::to_string(st.st_ino);
}

}  // namespace

struct UserBus::Shared {
  std::atomic<std::uint32_t> magic;
  pthread_mutex_t mutex;  // process-shared, robust, priority-inheriting
};

UserBus::UserBus(int fd, std::string name) : name_(std::move(name)) {
  const std::string shm = shared_name(fd);
  memory_ = "/dev/shm" + shm;
  const std::string where = "the bus memory /dev/shm" + shm + " of " + name_;
  const int mem = ::shm_open(shm.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (mem < 0) fail("cannot open " + where, errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{mem};
  struct stat st {};
  if (::fstat(mem, &st) != 0) fail("cannot examine " + where, errno);
  // Only a private object of the user's own: another user's memory could hold
  // the user's programs up, or make them take turns with nobody.
  if (st.st_uid != ::geteuid() || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0) {
    fail(where + " is not the user's own private memory (remove it: rm /dev/shm" + shm + ")", EPERM);
  }
  // Whoever holds the file lock makes the memory or finds it made; a maker that
  // died half-way leaves it to the next.
  if (::flock(mem, LOCK_EX) != 0) fail("cannot lock " + where, errno);
  if (st.st_size == 0 && ::ftruncate(mem, sizeof(Shared)) != 0) fail("cannot make " + where, errno);
  if (::fstat(mem, &st) != 0 || st.st_size != static_cast<off_t>(sizeof(Shared))) {
    fail(where + " has the wrong size (remove it: rm /dev/shm" + shm + ")", EINVAL);
  }
  void* map = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, mem, 0);
  if (map == MAP_FAILED) fail("cannot map " + where, errno);
  shared_ = static_cast<Shared*>(map);
  if (shared_->magic.load(std::memory_order_acquire) != kMagic) {
    init_bus_mutex(&shared_->mutex);
    shared_->magic.store(kMagic, std::memory_order_release);
  }
  ::flock(mem, LOCK_UN);
}

std::string UserBus::memory_name(int fd) { return shared_name(fd); }

UserBus::~UserBus() {
  if (shared_ != nullptr) ::munmap(shared_, sizeof(Shared));
}

void UserBus::take() {
  std::string damage;
  const int r = take_bus_mutex(&shared_->mutex, memory_, &damage);
  if (!damage.empty()) {
    fail("the bus memory of " + name_ + " is damaged (" + damage +
             "); remove it (rm " + memory_ + "), then start the program again",
         EINVAL);
  }
  if (r == ETIMEDOUT) {
    const pid_t tid = robust_mutex_holder(&shared_->mutex);
    throw BusHeld(name_ + " is in use: " + held_text(tid > 0 ? describe_process(tid) : std::nullopt));
  }
  if (r != 0) fail("cannot take " + name_ + " for an operation", r);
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
