// One recording of the recorder: a name, the signals it took, and its samples.
//
// A sample is its time in seconds from the run's first sample and one count per
// signal taken: an input's reading, or for a sweep the value an output was set to.
// The counts are kept as bytes, side by side per sample, and the time once per
// sample: 8 bytes of time and 1 byte per signal (and 4 bytes per signal for each
// block of 64 samples, for drawing), so an hour of eight inputs
// at one sample a second is about 60 KB, and ten minutes of eight inputs at 1,000
// samples a second about 9.9 MB.
//
// A run grows in chunks of fixed size, as a logic analyser's segments do: a sample
// added never moves the samples before it, so adding costs the same at the first
// sample and the millionth, and a run holds at most one chunk it has not filled.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva::recorder {

// Values kept in chunks of 2^kShift: a chunk once full is never moved again, and
// only the last one grows (by doubling, up to its full size). A growing store
// without the copies of everything held, and the doubled peak, of a vector that
// reallocates; a short run takes no more than its values. Random access, and
// iterators for the standard algorithms.
template <typename T, unsigned kShift = 16>
class Chunked {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << kShift;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  T& operator[](std::size_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  const T& back() const { return (*this)[size_ - 1]; }
  void push_back(const T& value) {
    if ((size_ & (kChunk - 1)) == 0) {
      chunks_.emplace_back();
      if (size_ > 0) chunks_.back().reserve(kChunk);  // a long run: the chunk at its full size at once
    }
    chunks_.back().push_back(value);
    ++size_;
  }
  template <typename It>
  void append(It first, It last) {
    for (; first != last; ++first) push_back(*first);
  }
  // Room for `n` values: the chunks' table only, the chunks come as they fill.
  void reserve(std::size_t n) { chunks_.reserve((n + kChunk - 1) >> kShift); }
  // The bytes held, room not yet filled included.
  std::size_t bytes() const {
    std::size_t held = chunks_.capacity() * sizeof(std::vector<T>);
    for (const auto& chunk : chunks_) held += chunk.capacity() * sizeof(T);
    return held;
  }

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator() = default;
    const_iterator(const Chunked* of, std::size_t at) : of_(of), at_(at) {}
    reference operator*() const { return (*of_)[at_]; }
    reference operator[](difference_type n) const { return (*of_)[static_cast<std::size_t>(static_cast<difference_type>(at_) + n)]; }
    const_iterator& operator++() { return ++at_, *this; }
    const_iterator operator++(int) { auto old = *this; ++at_; return old; }
    const_iterator& operator--() { return --at_, *this; }
    const_iterator operator--(int) { auto old = *this; --at_; return old; }
    const_iterator& operator+=(difference_type n) { at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n); return *this; }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const_iterator a, const_iterator b) { return a.at_ == b.at_; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.at_ <=> b.at_; }

   private:
    const Chunked* of_ = nullptr;
    std::size_t at_ = 0;
  };
  friend bool operator==(const Chunked& a, const Chunked& b) { return std::ranges::equal(a, b); }

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

 private:
  std::vector<std::vector<T>> chunks_;
  std::size_t size_ = 0;
};

// A column of a run: the place of one of its signals among signal_ids() (0 for
// the first signal it took). A type of its own, so that a column is never taken
// for a signal's number (an input 0 to 7, an output 8 or 9) nor a signal for a
// column: a sweep's first column is the output it set, a recording's the first
// input ticked.
class Column {
 public:
  constexpr explicit Column(std::size_t index) : index_(index) {}
  constexpr std::size_t index() const { return index_; }
  friend constexpr auto operator<=>(Column, Column) = default;

 private:
  std::size_t index_;
};

// The columns 0 to n - 1 of a run, for a range-for. (A hand-made range: clang
// 14, which the sanitizer and fuzz builds use, cannot compile libstdc++ 12's
// std::views::iota.)
class Columns {
 public:
  class iterator {
   public:
    constexpr explicit iterator(std::size_t index) : index_(index) {}
    constexpr Column operator*() const { return Column(index_); }
    constexpr iterator& operator++() {
      ++index_;
      return *this;
    }
    friend constexpr bool operator==(iterator, iterator) = default;

   private:
    std::size_t index_;
  };
  constexpr explicit Columns(std::size_t count) : count_(count) {}
  constexpr iterator begin() const { return iterator(0); }
  constexpr iterator end() const { return iterator(count_); }

 private:
  std::size_t count_;
};

class Run {
 public:
  // A run of `signal_ids` (0 to kSignalCount - 1, each at most once, in the order
  // the columns are shown). Throws std::invalid_argument otherwise.
  Run(std::string name, std::vector<int> signal_ids);

  const std::string& name() const { return name_; }
  void rename(std::string name) { name_ = std::move(name); }
  bool hidden() const { return hidden_; }
  void set_hidden(bool hidden) { hidden_ = hidden; }
  // When the recording started, by the wall clock where it was taken: ISO 8601
  // with milliseconds and the UTC offset ("2027-01-05T08:30:12.345+01:00"), or
  // empty when not known (a run of a session saved before runs kept it).
  const std::string& started() const { return started_; }
  void set_started(std::string started) { started_ = std::move(started); }

  const std::vector<int>& signal_ids() const { return signals_; }
  // The columns: one per signal taken, in order (for (Column c : run.columns())).
  std::size_t width() const { return signals_.size(); }
  Columns columns() const { return Columns(signals_.size()); }
  // The column of signal `signal` in this run, none when the run did not take it.
  std::optional<Column> column_of(int signal) const;
  // The signal of a column.
  int signal_of(Column column) const { return signals_[column.index()]; }

  // Adds one sample: its time and one count per signal, in the order of signal_ids().
  // Times must not go backwards (std::invalid_argument).
  void append(double t, std::span<const std::uint8_t> counts);
  // A hint that `samples` samples will come (a run read back at its size):
  // growth needs none.
  void reserve(std::size_t samples);

  std::size_t size() const { return times_.size(); }
  bool empty() const { return times_.empty(); }
  double time(std::size_t sample) const { return times_[sample]; }
  std::uint8_t count(std::size_t sample, Column column) const { return counts_[sample * signals_.size() + column.index()]; }
  const Chunked<double>& times() const { return times_; }
  // The bytes the run's samples take, chunks not yet filled included.
  std::size_t bytes() const {
    return times_.bytes() + counts_.bytes() + block_min_.bytes() + block_max_.bytes() + block_min_at_.bytes() +
           block_max_at_.bytes();
  }

  // The samples whose time lies in [from, to]: the first and one past the last.
  std::pair<std::size_t, std::size_t> range(double from, double to) const;

  // The lowest and highest count of a column in each block of kBlock samples, kept
  // as the samples come: a graph of a long run reads these instead of every sample.
  static constexpr std::size_t kBlock = 64;
  std::uint8_t block_min(std::size_t block, Column column) const {
    return block_min_[block * signals_.size() + column.index()];
  }
  std::uint8_t block_max(std::size_t block, Column column) const {
    return block_max_[block * signals_.size() + column.index()];
  }
  // The first sample of a block with its lowest, and its highest, count: a graph
  // draws the extreme at its own time without looking through the block.
  std::size_t block_min_sample(std::size_t block, Column column) const {
    return block * kBlock + block_min_at_[block * signals_.size() + column.index()];
  }
  std::size_t block_max_sample(std::size_t block, Column column) const {
    return block * kBlock + block_max_at_[block * signals_.size() + column.index()];
  }

 private:
  std::string name_;
  std::vector<int> signals_;
  bool hidden_ = false;
  std::string started_;
  Chunked<double> times_;
  Chunked<std::uint8_t> counts_;
  Chunked<std::uint8_t, 12> block_min_, block_max_;
  Chunked<std::uint8_t, 12> block_min_at_, block_max_at_;  // their samples' places in the block
};

// The wall clock now, or `ms` milliseconds after the epoch, as Run::started()
// gives it, in this computer's time zone.
std::string started_now();
std::string started_at(std::int64_t ms);
// Whether `text` is a start as Run::started() gives it: a date and a time to the
// second or finer, with its UTC offset ("+01:00", "-05:30" or "Z").
bool is_start_text(std::string_view text);

}  // namespace korva::recorder
