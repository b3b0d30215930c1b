#include "korva/recorder/run.h"

#include <time.h>

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "korva/recorder/quantity.h"

namespace korva::recorder {

Run::Run(std::string name, std::vector<int> signal_ids) : name_(std::move(name)), signals_(std::move(signal_ids)) {
  if (signals_.empty()) throw std::invalid_argument("a run takes at least one signal");
  std::vector<bool> seen(kSignalCount);
  for (const int signal : signals_) {
    if (signal < 0 || signal >= kSignalCount || seen[static_cast<std::size_t>(signal)]) {
      throw std::invalid_argument("a run takes each signal at most once");
    }
    seen[static_cast<std::size_t>(signal)] = true;
  }
}

std::optional<Column> Run::column_of(int signal) const {
  const auto found = std::find(signals_.begin(), signals_.end(), signal);
  if (found == signals_.end()) return std::nullopt;
  return Column(static_cast<std::size_t>(found - signals_.begin()));
}

void Run::append(double t, std::span<const std::uint8_t> counts) {
  if (counts.size() != signals_.size()) throw std::invalid_argument("one count per signal of the run");
  if (!std::isfinite(t) || (!times_.empty() && t < times_.back())) {
    throw std::invalid_argument("a sample's time goes forward");
  }
  if (times_.size() % kBlock == 0) {
    block_min_.append(counts.begin(), counts.end());
    block_max_.append(counts.begin(), counts.end());
    for (std::size_t c = 0; c < counts.size(); ++c) {
      block_min_at_.push_back(0);
      block_max_at_.push_back(0);
    }
  } else {
    // The first sample of the block with its lowest and its highest count.
    const std::size_t at = block_min_.size() - counts.size();
    const auto offset = static_cast<std::uint8_t>(times_.size() % kBlock);
    for (std::size_t c = 0; c < counts.size(); ++c) {
      if (counts[c] < block_min_[at + c]) block_min_[at + c] = counts[c], block_min_at_[at + c] = offset;
      if (counts[c] > block_max_[at + c]) block_max_[at + c] = counts[c], block_max_at_[at + c] = offset;
    }
  }
  times_.push_back(t);
  counts_.append(counts.begin(), counts.end());
}

void Run::reserve(std::size_t samples) {
  times_.reserve(samples);
  counts_.reserve(samples * signals_.size());
  block_min_.reserve((samples / kBlock + 1) * signals_.size());
  block_max_.reserve((samples / kBlock + 1) * signals_.size());
  block_min_at_.reserve((samples / kBlock + 1) * signals_.size());
  block_max_at_.reserve((samples / kBlock + 1) * signals_.size());
}

std::pair<std::size_t, std::size_t> Run::range(double from, double to) const {
  const auto first = std::lower_bound(times_.begin(), times_.end(), from);
  const auto last = std::upper_bound(first, times_.end(), to);
  return {static_cast<std::size_t>(first - times_.begin()), static_cast<std::size_t>(last - times_.begin())};
}

std::string started_at(std::int64_t ms) {
  const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  const time_t at = static_cast<time_t>(seconds);
  tm local{};
  ::localtime_r(&at, &local);
  char text[64];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  const long offset = local.tm_gmtoff / 60;  // minutes east of UTC
  std::snprintf(text + n, sizeof text - n, ".%03d%c%02ld:%02ld", static_cast<int>(ms - seconds * 1000),
                offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
  return text;
}

std::string started_now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return started_at(static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

bool is_start_text(std::string_view text) {
  // The offset is what places the moment: a local time without one is not taken.
  const bool zulu = text.ends_with('Z');
  const bool offset = text.size() > 6 && (text[text.size() - 6] == '+' || text[text.size() - 6] == '-') &&
                      text[text.size() - 3] == ':';
  if (!zulu && !offset) return false;
  if (text.size() < 20 || text[10] != 'T') return false;
  const QDateTime when =
      QDateTime::fromString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), Qt::ISODateWithMs);
  return when.isValid();
}

}  // namespace korva::recorder
