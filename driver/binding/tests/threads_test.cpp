// The driver binding from several threads at once: the first calls of the same
// functions and of the bus's bounds, made together, each find the driver loaded
// once and bound whole. Each test runs in a process of its own, so nothing is
// bound at its start. Judged by the results here, and by ThreadSanitizer in
// its build (scripts/ci-tsan.sh), which sees any unsynchronised first binding.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "korva/driver_binding.h"
#include "stand_in_driver.h"

namespace kb = korva::binding;

namespace {

constinit kb::DriverFunction<decltype(::KORVA_Version)> Version{"KORVA_Version"};
constinit kb::DriverFunction<decltype(::AD_Block)> Block{"AD_Block"};

// The stand-in's counts, through the copy the binding loaded (no other is).
StandInCounts counts() {
  auto* counted = reinterpret_cast<decltype(&korva_stand_in_counts)>(kb::bind("korva_stand_in_counts"));
  return counted();
}

// Starts `threads` threads that wait for each other, then run `body` each.
template <class Body>
void all_at_once(int threads, Body body) {
  std::atomic<int> waiting{threads};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      body(t);
    });
  }
  for (std::thread& thread : running) thread.join();
}

TEST(BindingThreads, FirstCallsFromManyThreadsAtOnceEachFindTheDriver) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  std::atomic<int> wrong{0};
  all_at_once(kThreads, [&](int t) {
    for (int i = 0; i < kRounds; ++i) {
      const kb::Operation operation;
      if (Version() != 1100) wrong.fetch_add(1);
      std::uint8_t bytes[4] = {};
      const std::uint32_t chip = static_cast<std::uint32_t>(t % 2);
      if (Block(888, chip, 0x44, bytes, 4) != (chip == 0 ? 1u : 0u) || bytes[3] != 3) wrong.fetch_add(1);
    }
  });
  EXPECT_EQ(wrong.load(), 0);
  const StandInCounts c = counts();
  EXPECT_EQ(c.begins, kThreads * kRounds);
  EXPECT_EQ(c.ends, kThreads * kRounds);
  EXPECT_EQ(c.outside, 0) << "a call came outside its thread's operation";
}

// The bounds alone, first looked up by several threads together (the driver
// is loaded first here; in a process of its own nothing else is bound).
TEST(BindingThreads, TheBoundsAreLookedUpOnceForAllThreads) {
  constexpr int kThreads = 8;
  const StandInCounts before = counts();
  all_at_once(kThreads, [](int) { const kb::Operation operation; });
  const StandInCounts after = counts();
  EXPECT_EQ(after.begins - before.begins, kThreads);
  EXPECT_EQ(after.ends - before.ends, kThreads);
}

}  // namespace
