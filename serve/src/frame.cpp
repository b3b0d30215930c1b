/*
 * Cuts a block of samples down to what a graph can draw and writes rows as JSON text. Both
 * functions store counts row by row, input c of sample s at s * width + c, so rows made by thin
 * need the same width in frame_message. Neither keeps any state between calls.
 */
#include "frame.h"

#include <algorithm>
#include <cstdio>

namespace korva::serve {

Rows thin(std::span<const double> t, std::span<const std::uint8_t> counts, std::size_t width,
          std::size_t buckets) {
  Rows rows;
  const std::size_t n = t.size();
  // Without this, zero buckets would give no rows at all; here they mean no thinning.
  if (n <= 2 * buckets || buckets == 0) {
    rows.t.assign(t.begin(), t.end());
    rows.counts.assign(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(n * width));
    return rows;
  }
  rows.t.reserve(2 * buckets);
  rows.counts.reserve(2 * buckets * width);
  std::vector<std::uint8_t> low(width), high(width);
  for (std::size_t b = 0; b < buckets; ++b) {
    // Multiplying before dividing spreads the remainder and leaves no gap: 10 samples in 3 buckets
    // give 0 to 3, 3 to 6 and 6 to 10, the end excluded.
    const std::size_t from = b * n / buckets, to = (b + 1) * n / buckets;  // to > from: n > 2 * buckets
    for (std::size_t c = 0; c < width; ++c) low[c] = high[c] = counts[from * width + c];
    for (std::size_t s = from + 1; s < to; ++s)
      for (std::size_t c = 0; c < width; ++c) {
        low[c] = std::min(low[c], counts[s * width + c]);
        high[c] = std::max(high[c], counts[s * width + c]);
      }
    rows.t.push_back(t[from]);
    // Each input's extremes are found separately, so a row may mix counts from different samples.
    rows.counts.insert(rows.counts.end(), low.begin(), low.end());
    rows.t.push_back(t[to - 1]);
    rows.counts.insert(rows.counts.end(), high.begin(), high.end());
  }
  return rows;
}

QByteArray frame_message(const Rows& rows, std::size_t width, std::uint64_t missed, const Recording& recording) {
  QByteArray text;
  // A count takes at most three digits and a comma, hence 4 bytes for each input.
  text.reserve(static_cast<qsizetype>(64 + rows.t.size() * (12 + 4 * width)));
  text += "{\"type\":\"frame\"";
  char number[32];
  if (!rows.t.empty()) {
    text += ",\"v\":[";
    const std::size_t last = rows.t.size() - 1;
    for (std::size_t c = 0; c < width; ++c) {
      if (c) text += ',';
      text += QByteArray::number(rows.counts[last * width + c]);
    }
    text += ']';
  }
  text += ",\"s\":[";
  for (std::size_t s = 0; s < rows.t.size(); ++s) {
    text += s ? ",[" : "[";
    std::snprintf(number, sizeof number, "%.4f", rows.t[s]);
    text += number;
    for (std::size_t c = 0; c < width; ++c) {
      text += ',';
      text += QByteArray::number(rows.counts[s * width + c]);
    }
    text += ']';
  }
  std::snprintf(number, sizeof number, "%.2f", recording.seconds);
  // With 2 missed and a running recording of 500 samples over 0.5 seconds, the message ends in
  // "missed":2,"rec":[1,500,0.50]}.
  text += "],\"missed\":" + QByteArray::number(static_cast<qulonglong>(missed)) + ",\"rec\":[" +
          (recording.on ? "1," : "0,") + QByteArray::number(static_cast<qulonglong>(recording.samples)) + "," +
          number + "]}";
  return text;
}

}  // namespace korva::serve
