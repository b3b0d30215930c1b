#include "korva/recorder/run.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "korva/recorder/quantity.h"

namespace korva::recorder {

Run::Run(std::string name, std::vector<int> inputs) : name_(std::move(name)), inputs_(std::move(inputs)) {
  if (inputs_.empty()) throw std::invalid_argument("a run takes at least one input");
  std::vector<bool> seen(kInputNames.size());
  for (const int input : inputs_) {
    if (input < 0 || input >= static_cast<int>(kInputNames.size()) || seen[static_cast<std::size_t>(input)]) {
      throw std::invalid_argument("a run takes each of the eight inputs at most once");
    }
    seen[static_cast<std::size_t>(input)] = true;
  }
}

int Run::column_of(int input) const {
  const auto found = std::find(inputs_.begin(), inputs_.end(), input);
  return found == inputs_.end() ? -1 : static_cast<int>(found - inputs_.begin());
}

void Run::append(double t, std::span<const std::uint8_t> counts) {
  if (counts.size() != inputs_.size()) throw std::invalid_argument("one count per input of the run");
  if (!std::isfinite(t) || (!times_.empty() && t < times_.back())) {
    throw std::invalid_argument("a sample's time goes forward");
  }
  times_.push_back(t);
  counts_.insert(counts_.end(), counts.begin(), counts.end());
}

void Run::reserve(std::size_t samples) {
  times_.reserve(samples);
  counts_.reserve(samples * inputs_.size());
}

std::pair<std::size_t, std::size_t> Run::range(double from, double to) const {
  const auto first = std::lower_bound(times_.begin(), times_.end(), from);
  const auto last = std::upper_bound(first, times_.end(), to);
  return {static_cast<std::size_t>(first - times_.begin()), static_cast<std::size_t>(last - times_.begin())};
}

}  // namespace korva::recorder
