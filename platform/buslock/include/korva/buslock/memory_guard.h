// Shared memory that another program of the user may cut short (truncate) while
// this one has it mapped, and memory that must stay mapped while this thread's
// list of held robust locks reaches into it: the virtual board's and the user's
// bus memory.
#pragma once

#include <atomic>
#include <cstddef>

namespace korva::buslock {

// A memory cut short under a program would end it with SIGBUS at its next
// access past the new end. Each memory mapped through guard_memory is
// registered; a fault inside one replaces its pages with zeros, so that the
// access completes, and marks it cut, so that the operation can fail with an
// error. A fault anywhere else goes to whatever handled SIGBUS before. Returns
// the memory's slot, or -1 when all are taken (the memory then goes unguarded).
int guard_memory(void* map, std::size_t size);

namespace memory_guard_detail {

inline constexpr int kGuardedRanges = 64;

// Whether the memory of each slot was cut short, as the fault handler marks it.
// Read here, inline, since the virtual board asks before and after each port
// access.
extern __attribute__((visibility("hidden"))) std::atomic<bool> g_cut[kGuardedRanges];

}  // namespace memory_guard_detail

// Whether the memory of `slot` was cut short since it was guarded.
inline bool memory_cut(int slot) {
  return slot >= 0 && memory_guard_detail::g_cut[slot].load(std::memory_order_acquire);
}

// Stops guarding the memory of `slot` (before it is unmapped).
void unguard_memory(int slot);

// Whether the calling thread's list of the robust locks it holds, which glibc
// and the kernel keep through the locks themselves, reaches into the `size`
// bytes at `start`. Such memory must stay mapped: the next lock the thread
// takes writes through the list, and the kernel walks it when the thread dies
// to mark the locks as their dead owner's. Where the list cannot be read, it is
// taken to reach there.
bool held_locks_reach(const void* start, std::size_t size);

}  // namespace korva::buslock
