// The acquisition: the bus reads that make samples, and where each input's
// count lies in what they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver_bus.h"

namespace korva::capture::detail {

class Sampler {
 public:
  // `held`: at the bus's pace, `per_block` samples a held read (0 chooses);
  // else one sample of every input at each read_one(). RuntimeError 5 when a
  // block is larger than one read can take.
  Sampler(const std::vector<int>& inputs, bool held, std::size_t per_block, DriverBus& bus);

  std::size_t samples_per_block() const { return samples_per_block_; }

  // At the bus's pace: one held read, `n` samples (at most a block) into `t_ns`
  // (monotonic nanoseconds, each sample's conversion) and `counts`. Returns
  // whether the converter answered; `gap` tells that the read took longer than
  // its bytes at the fastest pace this sampler has seen (the process was
  // stopped within it), so that its samples' times are uncertain by as much.
  bool read_held(std::size_t n, std::int64_t* t_ns, std::uint8_t* counts, bool& gap);

  // One sample of every input: one held read per chip, all in one operation on
  // the bus. Its time is the middle of the first chip's conversions.
  bool read_one(std::int64_t* t_ns, std::uint8_t* counts);

 private:
  // One held read with auto-increment from a chip's lowest input wanted to its
  // highest.
  struct ChipRead {
    int chip = 0;
    int low = 0;            // first pin read
    std::size_t bytes = 0;  // 1 + pins read
  };

  // One held read, timed: when the bus was held for it, and when it ended.
  struct Timed {
    bool answered = false;
    std::int64_t held = 0, end = 0;
    bool left = false;  // the thread left the processor during the read
  };
  Timed timed_read(const ChipRead& r, std::uint8_t control, std::uint8_t* bytes, std::size_t count);
  static std::int64_t time_of(const Timed& read, double per_byte, double at_byte);
  static bool answered_of(const Timed& read) { return read.answered; }

  DriverBus& bus_;
  double fastest_per_byte_ = 0.0;  // ns a wire byte, the fastest held read so far
  std::size_t stride_ = 1;
  std::size_t samples_per_block_ = 1;
  std::vector<ChipRead> reads_;
  std::vector<std::size_t> where_;  // each input's byte in a sample's bytes
  std::vector<std::uint8_t> raw_;
};

}  // namespace korva::capture::detail
