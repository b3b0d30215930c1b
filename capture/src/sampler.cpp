#include "sampler.h"

#include <algorithm>
#include <string>

#include "checks.h"
#include "driver_binding.h"

namespace korva::capture::detail {

namespace {

// Held reads per block at the bus's pace: one read of 256 bytes.
constexpr std::size_t kHeldBlockBytes = 256;

std::int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int chip_of(int input) { return input / 4; }
int pin_of(int input) { return input % 4; }

}  // namespace

Sampler::Sampler(const std::vector<int>& inputs, bool held, std::size_t per_block, DriverBus& bus) : bus_(bus) {
  if (held && inputs.size() == 1) {
    // One input: no auto-increment, one byte a sample.
    stride_ = 1;
    samples_per_block_ = per_block ? per_block : kHeldBlockBytes;
    reads_.push_back({chip_of(inputs[0]), pin_of(inputs[0]), 0});
    where_.push_back(0);
  } else if (held) {
    // Two to four inputs of one chip: the auto-increment runs through all
    // four inputs again and again, four bytes a sample.
    stride_ = 4;
    samples_per_block_ = per_block ? per_block : kHeldBlockBytes / 4;
    reads_.push_back({chip_of(inputs[0]), 0, 0});
    for (int input : inputs) where_.push_back(static_cast<std::size_t>(pin_of(input)));
  } else {
    for (int chip = 0; chip < 2; ++chip) {
      int low = 4, high = -1;
      for (int input : inputs) {
        if (chip_of(input) != chip) continue;
        low = std::min(low, pin_of(input));
        high = std::max(high, pin_of(input));
      }
      if (high >= 0) reads_.push_back({chip, low, static_cast<std::size_t>(high - low + 2)});
    }
    for (int input : inputs) {
      std::size_t at = 0;
      for (const ChipRead& r : reads_) {
        if (r.chip == chip_of(input)) {
          at += static_cast<std::size_t>(1 + pin_of(input) - r.low);
          break;
        }
        at += r.bytes;
      }
      where_.push_back(at);
    }
    samples_per_block_ = per_block ? per_block : 1;
  }
  if (held) {
    const std::size_t most = (kMaxReadBytes - 1) / stride_;
    if (samples_per_block_ > most) invalid("at most " + std::to_string(most) + " samples a block at the bus's pace");
    reads_[0].bytes = 1 + samples_per_block_ * stride_;
  }
  std::size_t bytes = 0;
  for (const ChipRead& r : reads_) bytes += r.bytes;
  raw_.resize(held ? reads_[0].bytes : bytes);
}

bool Sampler::read_held(std::size_t n, std::int64_t* t_ns, std::uint8_t* counts) {
  const ChipRead& r = reads_[0];
  const std::size_t bytes = 1 + n * stride_;
  const std::uint8_t control = static_cast<std::uint8_t>(kOutputOn | (stride_ > 1 ? kAutoIncrement : 0) | r.low);
  const std::int64_t t0 = now_ns();
  const bool answered = bus_.read_block(r.chip, control, raw_.data(), bytes);
  const std::int64_t t1 = now_ns();
  // The bytes go out at an even pace between the two clock readings; the
  // conversion of byte j starts at the acknowledge of the byte before it.
  const double wire_bytes = static_cast<double>(bytes + DriverBus::kHeaderBytes);
  const double per_byte = static_cast<double>(t1 - t0) / wire_bytes;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint8_t* sample = raw_.data() + 1 + k * stride_;
    // The middle of the sample's bytes' conversions.
    const double at = static_cast<double>(DriverBus::kHeaderBytes + k * stride_) + 0.5 * static_cast<double>(stride_ + 1);
    t_ns[k] = t0 + static_cast<std::int64_t>(at * per_byte);
    for (std::size_t i = 0; i < where_.size(); ++i) counts[k * where_.size() + i] = sample[where_[i]];
  }
  return answered;
}

bool Sampler::read_one(std::int64_t* t_ns, std::uint8_t* counts) {
  bool answered = true;
  std::uint8_t* at = raw_.data();
  // Both chips' reads in one operation: no other program's falls between them.
  const korva::control::driver::Operation operation;
  for (std::size_t k = 0; k < reads_.size(); ++k) {
    const ChipRead& r = reads_[k];
    const std::uint8_t control = static_cast<std::uint8_t>(kOutputOn | kAutoIncrement | r.low);
    const std::int64_t t0 = now_ns();
    answered = bus_.read_block(r.chip, control, at, r.bytes) && answered;
    if (k == 0) *t_ns = t0 + (now_ns() - t0) / 2;
    at += r.bytes;
  }
  for (std::size_t i = 0; i < where_.size(); ++i) counts[i] = raw_[where_[i]];
  return answered;
}

}  // namespace korva::capture::detail
