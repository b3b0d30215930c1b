/*
 * Watches one input for a level crossing while a ring keeps the latest samples before it. Blocks
 * go to check in order, since the previous value and the ring carry over between calls. Samples
 * that do not trigger go into the ring through hold; after the trigger, check returns 0 and stores
 * nothing more.
 */
#include "korva/capture/trigger.h"

#include <algorithm>

namespace korva::capture {

namespace {

// Rising: a sample below the level, then one at or above it; falling: above,
// then at or below.
bool crosses(const Trigger& tr, double before, double now) {
  return tr.edge == Edge::Rising ? before < tr.level && now >= tr.level : before > tr.level && now <= tr.level;
}

}  // namespace

SoftTrigger::SoftTrigger(const Trigger& trigger, std::size_t width, std::size_t column)
    : trigger_(trigger),
      width_(width),
      column_(column),
      t_(trigger.pre),
      point_(trigger.pre),
      counts_(trigger.pre * width) {}

void SoftTrigger::hold(const std::uint8_t* counts, std::int64_t t_ns, std::uint64_t point) {
  const std::size_t pre = trigger_.pre;
  // Without this return, the modulo below would divide by zero.
  if (pre == 0) return;
  t_[next_] = t_ns;
  point_[next_] = point;
  std::copy(counts, counts + width_, counts_.begin() + static_cast<std::ptrdiff_t>(next_ * width_));
  // Once the ring is full, next_ is the oldest sample: with pre 3, after four samples it is 1, the
  // second sample's slot.
  next_ = (next_ + 1) % pre;
  size_ = std::min(size_ + 1, pre);
}

std::optional<std::size_t> SoftTrigger::check(const std::uint8_t* counts, const std::int64_t* t_ns,
                                              const std::uint64_t* points, std::size_t n) {
  if (triggered_) return 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* sample = counts + i * width_;
    const double value = sample[column_];
    // A crossing while the ring still fills is passed over; with pre 0 the second sample is the
    // earliest that can trigger.
    if (have_previous_ && size_ == trigger_.pre && crosses(trigger_, previous_, value)) {
      triggered_ = true;
      return i;
    }
    previous_ = value;
    have_previous_ = true;
    hold(sample, t_ns[i], points ? points[i] : 0);
  }
  return std::nullopt;
}

}  // namespace korva::capture
