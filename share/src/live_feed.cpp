#include "live_feed.h"

#include <array>
#include <ctime>

#include "class_rules.h"
#include "sharer.h"

namespace korva::share {

namespace {

double wall_now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

void LiveFeed::block(const capture::Block& block) {
  if (block.samples == 0) return;
  missed_ += block.missed;
  // The capture's times run from its first sample; the clock's time of the
  // last sample is now, less the moment it took to hand the block on.
  const double now = wall_now();
  const double last = block.t[block.samples - 1];
  if (block.no_answer) return;
  for (std::size_t s = 0; s < block.samples; ++s) {
    std::array<std::uint8_t, 8> counts{};
    for (std::size_t i = 0; i < block.inputs && i < counts.size(); ++i) counts[i] = block.count(s, i);
    sharer_.publish_live(live_message(seq_++, now - (last - block.t[s]), counts, missed_));
    missed_ = 0;
  }
}

std::unique_ptr<capture::Session> LiveFeed::start_capture() {
  capture::Settings settings;
  for (int input = 0; input < capture::kInputCount; ++input) settings.inputs.push_back(input);
  settings.rate = kLiveRate;
  settings.block = 1;  // each sample on its way at once
  auto session = std::make_unique<capture::Session>(std::move(settings));
  session->add(*this);
  session->start();
  return session;
}

}  // namespace korva::share
