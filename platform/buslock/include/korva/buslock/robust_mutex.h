// The mutex that every bus of a board is: process-shared, so that the programs
// of a board share it through shared memory; robust, so that a holder that dies
// gives it up at once; priority-inheriting, so that the kernel hands it on
// unlock to the longest waiter (of equal priority) and a program that has just
// given it up cannot take it back ahead of them.
#pragma once

#include <pthread.h>
#include <sys/types.h>

namespace korva::buslock {

void init_bus_mutex(pthread_mutex_t* m);

// Takes `m`, waiting at most the hold limit; a holder that died leaves it to
// the caller, consistent again. 0 when taken, ETIMEDOUT after the hold limit,
// or the mutex's error.
int take_bus_mutex(pthread_mutex_t* m);

// The thread that holds `m`, from its futex word (where the kernel looks for it
// when the holder dies); 0 when none.
pid_t robust_mutex_holder(pthread_mutex_t* m);

}  // namespace korva::buslock
