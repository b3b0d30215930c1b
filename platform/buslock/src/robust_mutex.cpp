#include "korva/buslock/robust_mutex.h"

#include <linux/futex.h>
#include <time.h>

#include <cerrno>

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

int take_bus_mutex(pthread_mutex_t* m) {
  int r = pthread_mutex_trylock(m);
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
