// A stand-in libKorva_i2c.so for the binding's tests, with the operation
// bounds of a bus service of its own: each call says whether it came inside an
// operation of its thread, and the bounds are counted. Every count is atomic,
// so that the stand-in itself is sound when many threads call it at once.
#include <atomic>
#include <cstdint>

#include "stand_in_driver.h"

namespace {
std::atomic<int> g_begins{0};
std::atomic<int> g_ends{0};
std::atomic<int> g_outside{0};
thread_local int t_depth = 0;

void count_call() {
  if (t_depth == 0) g_outside.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void korva_bus_begin(void) {
  ++t_depth;
  g_begins.fetch_add(1, std::memory_order_relaxed);
}

__attribute__((visibility("default"))) void korva_bus_end(void) {
  --t_depth;
  g_ends.fetch_add(1, std::memory_order_relaxed);
}

__attribute__((visibility("default"))) std::uint16_t KORVA_Version(void) {
  count_call();
  return 1100;
}

// The bytes 0, 1, 2, ... of `count`; acknowledged by chip 0 only.
__attribute__((visibility("default"))) std::uint32_t AD_Block(std::uint32_t, std::uint32_t chip, std::uint32_t,
                                                              std::uint8_t* bytes, std::uint32_t count) {
  count_call();
  for (std::uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return chip == 0 ? 1 : 0;
}

__attribute__((visibility("default"))) StandInCounts korva_stand_in_counts(void) {
  return {g_begins.load(), g_ends.load(), g_outside.load()};
}

}  // extern "C"
