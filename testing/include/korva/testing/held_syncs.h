// Test support: a disk that holds its syncs, as a slow or stalled disk (a USB
// stick, a network folder) holds them. A test program that links korva_held_syncs
// defines fdatasync() and fsync() itself, so every library in it reaches these
// first; a sync of a file in the held folder waits until the test lets it go,
// every other sync goes to the C library unchanged.
//
//   korva::testing::HeldSyncs held(folder);
//   ... start what syncs a file in `folder` on a thread of its own ...
//   ASSERT_TRUE(held.wait_until_holding());
//   ... the caller must go on while that thread waits for the disk ...
//   held.release();
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace korva::testing {

class HeldSyncs {
 public:
  // From now on a sync of a file in `folder` (or a file removed from it) waits.
  explicit HeldSyncs(const std::filesystem::path& folder);
  // Lets every held sync go on, as release().
  ~HeldSyncs();
  HeldSyncs(const HeldSyncs&) = delete;
  HeldSyncs& operator=(const HeldSyncs&) = delete;

  // Waits until `syncs` syncs are held at once, at most `most`: false if they
  // did not come.
  bool wait_until_holding(int syncs = 1, std::chrono::milliseconds most = std::chrono::seconds(10)) const;
  // The syncs waiting now.
  int holding() const;
  // The syncs held so far, let go or not.
  int held() const;
  // Every held sync goes on, and no more are held.
  void release();

  // Calls `call` on a thread of its own and waits for it at most `most`: whether
  // it returned while a sync was still held, so that it did not wait for the
  // disk. Then releases the syncs and waits for the call to end either way.
  bool returns_while_held(const std::function<void()>& call,
                          std::chrono::milliseconds most = std::chrono::seconds(10));
};

}  // namespace korva::testing
