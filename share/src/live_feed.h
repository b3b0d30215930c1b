// The board's live values for the class: each sample of a paced capture of the
// eight inputs, as a live message (class_rules.h), published through a Sharer
// from the capture session's thread. A block whose converter did not answer
// (255s that are no data) is not sent; the grid points the capture missed are
// told in the next message's `missed`.
#pragma once

#include <cstdint>
#include <memory>

#include "korva/capture/session.h"

namespace korva::share {

class Sharer;

// The live messages a second.
inline constexpr double kLiveRate = 10.0;

class LiveFeed : public capture::Listener {
 public:
  explicit LiveFeed(Sharer& sharer) : sharer_(sharer) {}
  void block(const capture::Block& block) override;

  // A capture of the eight inputs at kLiveRate, each sample handed on at once,
  // started, with this feed its listener (the feed must outlive it).
  std::unique_ptr<capture::Session> start_capture();

 private:
  Sharer& sharer_;
  std::uint64_t seq_ = 0;
  std::uint64_t missed_ = 0;
};

}  // namespace korva::share
