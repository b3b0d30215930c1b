// The software trigger of a capture: a unit of its own, fed the samples as they
// are read, which says where among them the trigger sample lies and keeps the
// samples that come before it in a ring.
//
//   SoftTrigger trigger(settings.trigger, width, column);
//   for each run of samples read:
//     if (auto at = trigger.check(counts, t_ns, points, n)) {
//       trigger.flush(keep);          // the samples before the trigger, oldest first
//       keep samples *at .. n - 1     // the trigger sample is the first of them
//     }
//
// Every buffer is allocated when it is made: checking and flushing allocate
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "korva/capture/capture.h"

namespace korva::capture {

class SoftTrigger {
 public:
  // `width` inputs a sample, the trigger's input in column `column`.
  SoftTrigger(const Trigger& trigger, std::size_t width, std::size_t column);

  // Looks through `n` samples (n x width counts, each with its time in
  // monotonic nanoseconds and a number of the caller's, its grid point, say;
  // `points` may be null). Returns the offset of the trigger sample among them,
  // or nothing; the samples before that offset (all of them, without a
  // crossing) go into the ring of those kept before the trigger. The trigger
  // is armed only once the ring holds its `pre` samples: a crossing among the
  // first of them is not the trigger. After it has come, check() returns 0.
  std::optional<std::size_t> check(const std::uint8_t* counts, const std::int64_t* t_ns, const std::uint64_t* points,
                                   std::size_t n);

  bool triggered() const { return triggered_; }
  // Samples in the ring (at most `pre`).
  std::size_t held() const { return size_; }

  // Hands `each(t_ns, point, counts)` the samples in the ring, oldest first,
  // and empties it.
  template <class Each>
  void flush(Each each) {
    const std::size_t pre = trigger_.pre;
    for (std::size_t r = 0; r < size_; ++r) {
      const std::size_t at = (next_ + pre - size_ + r) % pre;
      each(t_[at], point_[at], counts_.data() + at * width_);
    }
    size_ = 0;
    next_ = 0;
  }

 private:
  void hold(const std::uint8_t* counts, std::int64_t t_ns, std::uint64_t point);

  Trigger trigger_;
  std::size_t width_;
  std::size_t column_;
  std::vector<std::int64_t> t_;
  std::vector<std::uint64_t> point_;
  std::vector<std::uint8_t> counts_;
  std::size_t size_ = 0, next_ = 0;
  double previous_ = 0.0;
  bool have_previous_ = false;
  bool triggered_ = false;
};

}  // namespace korva::capture
