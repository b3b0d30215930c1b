// What the page gets each frame: the newest count of each input and the
// samples since the frame before, thinned for drawing.
//
// A capture of 1,000 samples a second is more than a browser draws at 20
// frames a second, so the samples of a frame are cut into at most `buckets`
// runs and each run sent as two rows: its first time with the lowest count of
// each input, its last time with the highest. A spike of one sample therefore
// still reaches the graph; fewer samples than two rows a run go as they are.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korva::serve {

struct Rows {
  std::vector<double> t;
  std::vector<std::uint8_t> counts;  // t.size() x width
};

Rows thin(std::span<const double> t, std::span<const std::uint8_t> counts, std::size_t width,
          std::size_t buckets);

// The frame message, JSON: {"type":"frame","v":[counts],"s":[[t,c...],...],
// "missed":N,"rec":[on,samples,seconds]}; "v" is left out without samples.
struct Recording {
  bool on = false;
  std::size_t samples = 0;
  double seconds = 0.0;
};
QByteArray frame_message(const Rows& rows, std::size_t width, std::uint64_t missed, const Recording& recording);

}  // namespace korva::serve
