#include "korva/buslock/robust_mutex.h"

#include <linux/futex.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "korva/buslock/holder.h"

namespace korva::buslock {

void init_bus_mutex(pthread_mutex_t* m) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
  pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
}

int mutex_kind_made_by(void (*init)(pthread_mutex_t*)) {
  pthread_mutex_t m;
  init(&m);
  const int kind = m.__data.__kind;
  pthread_mutex_destroy(&m);
  return kind;
}

namespace {

// The highest thread id the system hands out.
unsigned thread_id_limit() {
  static const unsigned limit = [] {
    unsigned value = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> value;
    return value > 0 ? value : 4194304u;  // the kernel's ceiling
  }();
  return limit;
}

unsigned lock_word(const pthread_mutex_t& m) {
  return static_cast<unsigned>(__atomic_load_n(&m.__data.__lock, __ATOMIC_ACQUIRE));
}

// A held lock whose word names a thread that does not exist. A holder that died
// has had its word marked by the kernel before its thread id is gone, so a word
// that names no thread, and stays so, is damage.
std::optional<std::string> vanished_holder(const pthread_mutex_t& m) {
  const unsigned word = lock_word(m);
  const unsigned tid = word & FUTEX_TID_MASK;
  if (tid == 0 || (word & FUTEX_OWNER_DIED) != 0 || access(("/proc/" + std::to_string(tid)).c_str(), F_OK) == 0 ||
      lock_word(m) != word)
    return std::nullopt;
  return "its lock word names thread " + std::to_string(tid) + ", which does not exist";
}

}  // namespace

std::optional<std::string> robust_mutex_damage(const pthread_mutex_t& m, int kind) {
  const int found = __atomic_load_n(&m.__data.__kind, __ATOMIC_RELAXED);
  if (found != kind)
    return "its lock is of kind " + std::to_string(found) + ", not the " + std::to_string(kind) + " it was made as";
  // A robust lock word: the holder's thread id, and the kernel's two flags.
  const unsigned word = lock_word(m);
  const unsigned tid = word & FUTEX_TID_MASK;
  if (tid > thread_id_limit() || (tid == 0 && word != 0 && (word & FUTEX_OWNER_DIED) == 0)) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", word);
    return std::string("its lock word ") + text + " names no thread the system could have";
  }
  if (tid != 0 && tid == static_cast<unsigned>(gettid()))
    return "its lock word names this program's own thread " + std::to_string(tid) + ", which does not hold it";
  return vanished_holder(m);
}

bool maps_memory(pid_t pid, const std::string& path) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  if (!maps) return true;
  const std::string removed = path + " (deleted)";
  for (std::string line; std::getline(maps, line);) {
    for (const std::string& name : {path, removed})
      if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0) return true;
  }
  return false;
}

int take_bus_mutex(pthread_mutex_t* m, const std::string& memory, std::string* damage) {
  static const int kind = mutex_kind_made_by(init_bus_mutex);
  const auto damaged = [&](std::optional<std::string> what) {
    if (!what) return false;
    if (damage != nullptr) *damage = std::move(*what);
    return true;
  };
  if (damaged(robust_mutex_damage(*m, kind))) return ENOTRECOVERABLE;
  int r = pthread_mutex_trylock(m);
  // The wait goes to the kernel with the holder's thread id: one that does not
  // exist, or is no program of this memory (a kernel thread), must not get there.
  if (r == EBUSY && damaged(vanished_holder(*m))) return ENOTRECOVERABLE;
  if (r == EBUSY) {
    const unsigned word = lock_word(*m);
    const auto tid = static_cast<pid_t>(word & FUTEX_TID_MASK);
    if (tid != 0 && (word & FUTEX_OWNER_DIED) == 0 && !maps_memory(tid, memory) && lock_word(*m) == word &&
        damaged("its lock word names thread " + std::to_string(tid) + ", which does not have " + memory + " open"))
      return ENOTRECOVERABLE;
  }
  if (r == EBUSY) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += kHoldLimitSeconds;
    do {
      r = pthread_mutex_clocklock(m, CLOCK_MONOTONIC, &deadline);
    } while (r == EINTR || r == EAGAIN);
  }
  if (r == EOWNERDEAD) {
    // The holder died in the middle of an operation: the converter it was
    // talking to takes the next start as a repeated start, and the bus goes on.
    pthread_mutex_consistent(m);
    r = 0;
  }
  return r;
}

pid_t robust_mutex_holder(pthread_mutex_t* m) {
  const auto word = __atomic_load_n(&m->__data.__lock, __ATOMIC_RELAXED);
  return static_cast<pid_t>(static_cast<unsigned>(word) & FUTEX_TID_MASK);
}

}  // namespace korva::buslock
