// Reading a session or a journal in bounded memory: the file a piece at a time,
// and samples gathered in pieces until their run is made at its exact size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva::recorder {

// The bytes of a file read 64 KiB at a time, or of text in memory.
class Source {
 public:
  explicit Source(std::string_view text) : p_(text.data()), end_(text.data() + text.size()), text_(text.data()) {}
  // `fd` open for reading; more than `most` bytes is refused.
  Source(int fd, std::uint64_t most);

  // The next byte, or -1 at the end.
  int peek() { return p_ != end_ || fill() ? static_cast<unsigned char>(*p_) : -1; }
  int get() { return p_ != end_ || fill() ? static_cast<unsigned char>(*p_++) : -1; }
  // The bytes read so far.
  std::uint64_t offset() const {
    return static_cast<std::uint64_t>(text_ != nullptr ? p_ - text_ : static_cast<std::ptrdiff_t>(done_) - (end_ - p_));
  }
  // Back to the first byte.
  void rewind();

 private:
  bool fill();

  const char* p_ = nullptr;
  const char* end_ = nullptr;
  const char* text_ = nullptr;  // the text in memory, or nullptr
  int fd_ = -1;
  std::uint64_t most_ = 0;
  std::uint64_t done_ = 0;
  std::vector<char> buffer_;
};

// Opens `path` for reading when it is a regular file of at most `most` bytes;
// anything else (a named pipe, a device, a folder, a socket) is refused at once,
// never opened where opening could wait or do something (a FIFO, a tape), saying
// what it is ("it is a named pipe, not `what`"). Throws std::runtime_error with a
// reason that follows the file's name; returns the descriptor.
int open_regular_file(const std::filesystem::path& path, std::uint64_t most, const char* what);

// Values gathered in pieces: growing never copies what is there, and each piece
// can be given back as soon as it is taken out.
template <class T>
class Pieces {
 public:
  static constexpr std::size_t kPiece = 8192;
  void push_back(T value) {
    if (size_ % kPiece == 0) {
      pieces_.emplace_back();
      pieces_.back().reserve(kPiece);
    }
    pieces_.back().push_back(value);
    ++size_;
  }
  std::size_t size() const { return size_; }
  const T& operator[](std::size_t i) const { return pieces_[i / kPiece][i % kPiece]; }
  // Gives back the piece that holds value `i`, once every value before it and in
  // it has been read.
  void release_piece_of(std::size_t i) { std::vector<T>().swap(pieces_[i / kPiece]); }

 private:
  std::vector<std::vector<T>> pieces_;
  std::size_t size_ = 0;
};

}  // namespace korva::recorder
