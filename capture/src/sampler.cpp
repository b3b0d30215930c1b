#include "sampler.h"

#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "checks.h"
#include "korva/driver_binding.h"

namespace korva::capture::detail {

namespace {

// Held reads per block at the bus's pace: one read of 256 bytes.
constexpr std::size_t kHeldBlockBytes = 256;
// The most data bytes one held read of a block takes (as a block of the
// default size): a block of more is read in several, with the clock read
// between them.
constexpr std::size_t kReadBytes = 256;

std::int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

using korva::board::chip_of;
using korva::board::pin_of;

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

// ---- The conversions' times -------------------------------------------------
//
// A held read on the wire, from the moment the bus is held: the start
// condition, the write address, the control byte, a repeated start, the read
// address, then the data bytes, each acknowledged by the master but the last,
// and the stop. The converter starts a conversion at each acknowledge of a
// read (the read address's, then each data byte's) and sends the result of the
// one before while it converts: data byte 0 is the conversion from before the
// read, and data byte j (j >= 1) the conversion made at the acknowledge that
// ended wire byte j + 1 (the read address for j = 1), while data byte j - 1
// went out. A start, repeated start or stop takes a few port accesses where a
// byte takes some sixty: a tenth of a byte.

namespace {

constexpr double kConditionBytes = 0.1;

// Bytes on the wire from the bus held to the end of a held read of `count`
// data bytes.
double wire_bytes(std::size_t count) {
  return 3.0 * kConditionBytes + static_cast<double>(DriverBus::kHeaderBytes + count);
}

// Bytes on the wire from the bus held to the conversion of data byte j >= 1.
double conversion_at(std::size_t j) { return 2.0 * kConditionBytes + static_cast<double>(j + 2); }

// A read is taken to have been stopped within (the process preempted or
// stopped: a signal, a debugger) when the thread left the processor during it
// and the read took this much longer than its bytes at the session's fastest
// pace. A read that the bus's pace slowed throughout (a busy machine) keeps
// even times and is not flagged; nor is its wait for the bus, which comes
// before the bus was held.
constexpr double kGapFraction = 0.25;
constexpr double kGapLeastNs = 50'000.0;

// Times this thread has left the processor, of its own accord or not.
long switches() {
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

}  // namespace

Sampler::Timed Sampler::timed_read(const ChipRead& r, std::uint8_t control, std::uint8_t* bytes, std::size_t count) {
  const korva::binding::Operation operation;  // so that the service's time of taking is this read's
  const long switched = switches();
  const std::int64_t before = now_ns();
  const bool answered = bus_.read_block(r.chip, control, bytes, count);
  const std::int64_t after = now_ns();
  const bool left = switches() != switched;
  // From the moment the bus was held where the service tells it; else from the
  // clock before the call, which takes any wait for the bus into the read.
  std::int64_t held = before;
  if (const std::int64_t t = korva::binding::bus_taken_ns(); t >= before && t <= after) held = t;
  return {answered, held, after, left};
}

std::int64_t Sampler::time_of(const Timed& read, double per_byte, double at_byte) {
  return read.held + static_cast<std::int64_t>(at_byte * per_byte);
}

bool Sampler::read_held(std::size_t n, std::int64_t* t_ns, std::uint8_t* counts, bool& gap) {
  const ChipRead& r = reads_[0];
  const std::uint8_t control = static_cast<std::uint8_t>(kOutputOn | (stride_ > 1 ? kAutoIncrement : 0) | r.low);
  const std::size_t width = where_.size();
  // The whole block is one operation on the bus, read in held reads of at most
  // kReadBytes bytes with the clock read between them, so that a stop of
  // the process within the block moves the times of one read's samples at
  // most, and shows in that read's length.
  const korva::binding::Operation operation;
  bool answered = true;
  gap = false;
  std::size_t done = 0;
  // One input: the conversion made at the last acknowledge of a read is the
  // first byte of the next read in the same operation (the control byte
  // selects the same input and starts no conversion): a sample, at the time
  // of that acknowledge.
  bool carry = false;
  std::int64_t carry_t = 0;
  while (done < n) {
    const std::size_t left = n - done;
    const std::size_t fresh = std::min(carry ? left - 1 : left, kReadBytes / stride_);  // samples from data bytes 1 on
    const std::size_t bytes = 1 + fresh * stride_;
    const Timed read = timed_read(r, control, raw_.data(), bytes);
    answered = answered_of(read) && answered;
    // The bytes went out at an even pace while the bus was held.
    const double wire = wire_bytes(bytes);
    const double per_byte = static_cast<double>(read.end - read.held) / wire;
    if (bytes >= 32) {
      if (read.left && fastest_per_byte_ > 0.0 && per_byte > fastest_per_byte_ * (1.0 + kGapFraction) &&
          (per_byte - fastest_per_byte_) * wire > kGapLeastNs) {
        gap = true;
      }
      if (fastest_per_byte_ == 0.0 || per_byte < fastest_per_byte_) fastest_per_byte_ = per_byte;
    }
    if (carry) {
      t_ns[done] = carry_t;
      counts[done * width] = raw_[0];
      ++done;
    }
    for (std::size_t k = 0; k < fresh; ++k, ++done) {
      const std::uint8_t* sample = raw_.data() + 1 + k * stride_;
      // The middle of the sample's bytes' conversions: data bytes 1 + k * stride
      // to (k + 1) * stride.
      const double first = conversion_at(1 + k * stride_), last = conversion_at((k + 1) * stride_);
      t_ns[done] = time_of(read, per_byte, 0.5 * (first + last));
      for (std::size_t i = 0; i < width; ++i) counts[done * width + i] = sample[where_[i]];
    }
    carry = stride_ == 1;
    carry_t = time_of(read, per_byte, conversion_at(bytes));
  }
  return answered;
}

bool Sampler::read_one(std::int64_t* t_ns, std::uint8_t* counts) {
  bool answered = true;
  std::uint8_t* at = raw_.data();
  // Both chips' reads in one operation: no other program's falls between them.
  const korva::binding::Operation operation;
  for (std::size_t k = 0; k < reads_.size(); ++k) {
    const ChipRead& r = reads_[k];
    const std::uint8_t control = static_cast<std::uint8_t>(kOutputOn | kAutoIncrement | r.low);
    const Timed read = timed_read(r, control, at, r.bytes);
    answered = answered_of(read) && answered;
    if (k == 0) {
      // The row's time: the middle of the first chip's conversions (data bytes
      // 1 to bytes - 1).
      const double per_byte = static_cast<double>(read.end - read.held) / wire_bytes(r.bytes);
      *t_ns = time_of(read, per_byte, 0.5 * (conversion_at(1) + conversion_at(r.bytes - 1)));
    }
    at += r.bytes;
  }
  for (std::size_t i = 0; i < where_.size(); ++i) counts[i] = raw_[where_[i]];
  return answered;
}

}  // namespace korva::capture::detail
