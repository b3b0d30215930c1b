// The mutex that every bus of a board is: process-shared, so that the programs
// of a board share it through shared memory; robust, so that a holder that dies
// gives it up at once; priority-inheriting, so that the kernel hands it on
// unlock to the longest waiter (of equal priority) and a program that has just
// given it up cannot take it back ahead of them.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace korva::buslock {

void init_bus_mutex(pthread_mutex_t* m);

// The kind word of a mutex that `init` makes (init_bus_mutex, or a board's own).
int mutex_kind_made_by(void (*init)(pthread_mutex_t*));

// What is wrong with the header of the robust mutex `m` as shared memory holds
// it, `kind` being the kind it was made with; nothing when it is sound. glibc
// takes a mutex's header on trust: a kind we never made (priority inheritance
// or lock elision where there was none, not robust) or a lock word naming a
// thread that does not exist ends the program in an assertion or an invalid
// instruction, so every use asks first. Also damage: a lock word no thread
// could have written, and one naming the caller's own thread, which takes a
// bus or a board once at a time and so cannot hold it. A word naming a thread
// that has gone is no damage: its owner died (take_over_from_vanished_holder).
std::optional<std::string> robust_mutex_damage(const pthread_mutex_t& m, int kind);

// A held lock whose word names a thread that no longer exists, and was not
// marked by the kernel as its dead owner's (the owner unmapped the lock's memory
// before it died): marks it so, as the kernel would have, so that the next
// taker gets it as a robust lock's owner-died (EOWNERDEAD). True when it did.
bool take_over_from_vanished_holder(pthread_mutex_t* m);

// Whether process (or thread) `pid` has the shared memory `path` mapped: the one
// under that name now, or one whose name has been removed since. True when its
// mappings cannot be read: no one is taken for a stranger on a guess.
bool maps_memory(pid_t pid, const std::string& path);

// Takes `m`, which lies in the shared memory `memory` (its path under /dev/shm),
// waiting at most the hold limit; a holder that died, also one whose death the
// kernel could not mark, leaves it to the caller, consistent again. 0 when taken, ETIMEDOUT after the hold limit, or the
// mutex's error; ENOTRECOVERABLE with `damage` (when given) saying what is wrong
// when its header is damaged (robust_mutex_damage) or its word names a live thread
// that does not have `memory` mapped (which the kernel's priority inheritance
// cannot take as a holder: glibc would end the program).
int take_bus_mutex(pthread_mutex_t* m, const std::string& memory, std::string* damage = nullptr);

// The thread that holds `m`, from its futex word (where the kernel looks for it
// when the holder dies); 0 when none.
pid_t robust_mutex_holder(pthread_mutex_t* m);

// glibc's own fields of a mutex are read and written here and nowhere else.
// The futex word of `m`: the holder's thread id (FUTEX_TID_MASK) and the
// kernel's flags (FUTEX_OWNER_DIED, FUTEX_WAITERS); 0 when free.
unsigned robust_mutex_word(const pthread_mutex_t& m);

// Whether `m` was left unrecoverable: taken from a holder that died, then
// unlocked without being made consistent. Every later lock fails.
bool robust_mutex_unrecoverable(const pthread_mutex_t& m);

// glibc's trylock of an unrecoverable mutex returns ENOTRECOVERABLE with the
// word left holding the caller's thread id: clears it, so that the next taker
// is told the same at once rather than after the hold limit.
void clear_own_word_of_unrecoverable(pthread_mutex_t* m);

}  // namespace korva::buslock
