/*
 * Keeps a fixed table of mapped ranges that guard_memory fills, unguard_memory empties and a
 * process-wide SIGBUS handler searches. The handler may run at any moment, so it shares only
 * atomics with the rest, and the order of their stores decides which slots it sees. Apart from
 * that table, held_locks_reach walks the calling thread's robust list to tell whether memory may
 * be unmapped.
 */
#include "korva/buslock/memory_guard.h"

#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace korva::buslock {

std::atomic<bool> memory_guard_detail::g_cut[memory_guard_detail::kGuardedRanges]{};

namespace {

using memory_guard_detail::g_cut;
using memory_guard_detail::kGuardedRanges;

// A nonzero start claims the slot; the handler matches it only once end is set too.
struct GuardedRange {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::uintptr_t> end{0};
};
GuardedRange g_guarded[kGuardedRanges];
struct sigaction g_previous_sigbus {};

void on_sigbus(int sig, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (int slot = 0; slot < kGuardedRanges; ++slot) {
    GuardedRange& range = g_guarded[slot];
    const std::uintptr_t start = range.start.load(std::memory_order_acquire);
    const std::uintptr_t end = range.end.load(std::memory_order_acquire);
    if (start == 0 || address < start || address >= end) continue;
    // MAP_FIXED puts the zero pages at the same addresses, so pointers into the range stay valid
    // and the access succeeds when retried. The whole range is replaced, and later writes to it
    // reach no other program.
    mmap(reinterpret_cast<void*>(start), end - start, PROT_READ | PROT_WRITE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS,
         -1, 0);
    g_cut[slot].store(true, std::memory_order_release);
    return;
  }
  if ((g_previous_sigbus.sa_flags & SA_SIGINFO) != 0 && g_previous_sigbus.sa_sigaction != nullptr) {
    g_previous_sigbus.sa_sigaction(sig, info, context);
  } else if (g_previous_sigbus.sa_handler != SIG_DFL && g_previous_sigbus.sa_handler != SIG_IGN) {
    g_previous_sigbus.sa_handler(sig);
  } else {
    // The fault happens again on return, and is then what it would have been.
    signal(SIGBUS, SIG_DFL);
  }
}

// Reads `size` bytes at `address` of this process, or fails where nothing is
// mapped there (instead of faulting).
bool read_own(const void* address, void* into, std::size_t size) {
  iovec local{into, size};
  iovec remote{const_cast<void*>(address), size};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

}  // namespace

int guard_memory(void* map, std::size_t size) {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_sigaction = on_sigbus;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous_sigbus);
  });
  const auto start = reinterpret_cast<std::uintptr_t>(map);
  for (int slot = 0; slot < kGuardedRanges; ++slot) {
    std::uintptr_t free_slot = 0;
    if (g_guarded[slot].start.compare_exchange_strong(free_slot, start, std::memory_order_acq_rel)) {
      // A reused slot may still carry its last mark. It is cleared before end is published, since
      // until then end is 0 and the handler passes over the slot.
      g_cut[slot].store(false, std::memory_order_relaxed);
      g_guarded[slot].end.store(start + size, std::memory_order_release);
      return slot;
    }
  }
  return -1;
}

void unguard_memory(int slot) {
  if (slot < 0) return;
  // The end goes first: once start is 0 another thread may claim the slot, and a late store here
  // would wipe the end it had set.
  g_guarded[slot].end.store(0, std::memory_order_release);
  g_guarded[slot].start.store(0, std::memory_order_release);
}

bool held_locks_reach(const void* start, std::size_t size) {
  robust_list_head* head = nullptr;
  std::size_t length = 0;
  if (syscall(SYS_get_robust_list, 0, &head, &length) != 0 || head == nullptr) return true;
  const auto lo = reinterpret_cast<std::uintptr_t>(start);
  const auto inside = [&](const void* p) {
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{1};  // bit 0 marks a PI lock
    return a >= lo && a < lo + size;
  };
  // A lock that is just being taken or given up may be named here and not yet, or no longer, be in
  // the list.
  if (inside(head->list_op_pending)) return true;
  const robust_list* entry = head->list.next;
  // The list is circular and ends back at its head. The bound stops a broken one that never gets
  // there, which then counts as reaching the memory.
  for (int n = 0; n < 4096; ++n) {
    entry = reinterpret_cast<const robust_list*>(reinterpret_cast<std::uintptr_t>(entry) & ~std::uintptr_t{1});
    if (entry == &head->list) return false;
    if (inside(entry)) return true;
    robust_list next{};
    if (!read_own(entry, &next, sizeof next)) return true;
    entry = next.next;
  }
  return true;
}

}  // namespace korva::buslock
