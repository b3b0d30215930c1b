// One recording of the recorder: a name, the signals it took, and its samples.
//
// A sample is its time in seconds from the run's first sample and one count per
// signal taken: an input's reading, or for a sweep the value an output was set to.
// The counts are kept as bytes, side by side per sample, and the time once per
// sample: 8 bytes of time and 1 byte per signal (and 2 bytes per signal for each
// block of 64 samples, for drawing), so an hour of eight inputs
// at one sample a second is about 60 KB, and ten minutes of eight inputs at 1,000
// samples a second about 9.6 MB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korva::recorder {

class Run {
 public:
  // A run of `signal_ids` (0 to kSignalCount - 1, each at most once, in the order
  // the columns are shown). Throws std::invalid_argument otherwise.
  Run(std::string name, std::vector<int> signal_ids);

  const std::string& name() const { return name_; }
  void rename(std::string name) { name_ = std::move(name); }
  bool hidden() const { return hidden_; }
  void set_hidden(bool hidden) { hidden_ = hidden; }

  const std::vector<int>& signal_ids() const { return signals_; }
  // The column of signal `signal` in this run, or -1 when the run did not take it.
  int column_of(int signal) const;

  // Adds one sample: its time and one count per signal, in the order of signal_ids().
  // Times must not go backwards (std::invalid_argument).
  void append(double t, std::span<const std::uint8_t> counts);
  void reserve(std::size_t samples);

  std::size_t size() const { return times_.size(); }
  bool empty() const { return times_.empty(); }
  double time(std::size_t sample) const { return times_[sample]; }
  std::uint8_t count(std::size_t sample, int column) const {
    return counts_[sample * signals_.size() + static_cast<std::size_t>(column)];
  }
  const std::vector<double>& times() const { return times_; }

  // The samples whose time lies in [from, to]: the first and one past the last.
  std::pair<std::size_t, std::size_t> range(double from, double to) const;

  // The lowest and highest count of a column in each block of kBlock samples, kept
  // as the samples come: a graph of a long run reads these instead of every sample.
  static constexpr std::size_t kBlock = 64;
  std::uint8_t block_min(std::size_t block, int column) const {
    return block_min_[block * signals_.size() + static_cast<std::size_t>(column)];
  }
  std::uint8_t block_max(std::size_t block, int column) const {
    return block_max_[block * signals_.size() + static_cast<std::size_t>(column)];
  }

 private:
  std::string name_;
  std::vector<int> signals_;
  bool hidden_ = false;
  std::vector<double> times_;
  std::vector<std::uint8_t> counts_;
  std::vector<std::uint8_t> block_min_, block_max_;
};

}  // namespace korva::recorder
