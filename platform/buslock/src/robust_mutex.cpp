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

}  // namespace

// The kernel marks a robust lock as its owner's when the owner dies: it walks
// the dying thread's list of held robust locks, which glibc keeps through the
// locks themselves, and sets FUTEX_OWNER_DIED in each word. It can do so only
// where the lock is still mapped in the dying program: a program that unmapped
// the memory of a lock it held (or whose list was broken) dies leaving a word
// that names it. Its thread id is gone from the system only after the kernel
// has walked the list (the walk comes early in the thread's exit), so a word
// that names a thread that is gone, and still does, is a dead owner's.
bool take_over_from_vanished_holder(pthread_mutex_t* m) {
  int word = __atomic_load_n(&m->__data.__lock, __ATOMIC_ACQUIRE);
  const unsigned tid = static_cast<unsigned>(word) & FUTEX_TID_MASK;
  if (tid == 0 || (static_cast<unsigned>(word) & FUTEX_OWNER_DIED) != 0 || tid > thread_id_limit() ||
      tid == static_cast<unsigned>(gettid()) || access(("/proc/" + std::to_string(tid)).c_str(), F_OK) == 0)
    return false;
  // As the kernel marks it: no holder, its owner died, any waiters kept.
  const int died = static_cast<int>((static_cast<unsigned>(word) & FUTEX_WAITERS) | FUTEX_OWNER_DIED);
  return __atomic_compare_exchange_n(&m->__data.__lock, &word, died, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

std::optional<std::string> robust_mutex_damage(const pthread_mutex_t& m, int kind) {
  const int found = __atomic_load_n(&m.__data.__kind, __ATOMIC_RELAXED);
  if (found != kind)
    return "its lock is of kind " + std::to_string(found) + ", not the " + std::to_string(kind) + " it was made as";
  // A robust lock word: the holder's thread id, and the kernel's two flags.
  const unsigned word = robust_mutex_word(m);
  const unsigned tid = word & FUTEX_TID_MASK;
  if (tid > thread_id_limit() || (tid == 0 && word != 0 && (word & FUTEX_OWNER_DIED) == 0)) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", word);
    return std::string("its lock word ") + text + " names no thread the system could have";
  }
  if (tid != 0 && tid == static_cast<unsigned>(gettid()))
    return "its lock word names this program's own thread " + std::to_string(tid) + ", which does not hold it";
  return std::nullopt;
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
  take_over_from_vanished_holder(m);
  int r = pthread_mutex_trylock(m);
  // The wait goes to the kernel with the holder's thread id: one that does not
  // exist must not get there (glibc would end the program), so a holder gone
  // meanwhile is taken over as a dead owner, and one that is no program of this
  // memory (a kernel thread) is damage.
  if (r == EBUSY && take_over_from_vanished_holder(m)) r = pthread_mutex_trylock(m);
  if (r == EBUSY) {
    const unsigned word = robust_mutex_word(*m);
    const auto tid = static_cast<pid_t>(word & FUTEX_TID_MASK);
    if (tid != 0 && (word & FUTEX_OWNER_DIED) == 0 && !maps_memory(tid, memory) && robust_mutex_word(*m) == word &&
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

unsigned robust_mutex_word(const pthread_mutex_t& m) {
  return static_cast<unsigned>(__atomic_load_n(&m.__data.__lock, __ATOMIC_ACQUIRE));
}

// glibc marks such a mutex in its owner field.
bool robust_mutex_unrecoverable(const pthread_mutex_t& m) {
  constexpr int kNotRecoverable = 0x7FFFFFFE;  // PTHREAD_MUTEX_NOTRECOVERABLE in glibc
  return __atomic_load_n(&m.__data.__owner, __ATOMIC_RELAXED) == kNotRecoverable;
}

void clear_own_word_of_unrecoverable(pthread_mutex_t* m) {
  pid_t own = gettid();
  __atomic_compare_exchange_n(&m->__data.__lock, &own, 0, false, __ATOMIC_RELEASE, __ATOMIC_RELAXED);
}

}  // namespace korva::buslock
