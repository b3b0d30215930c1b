/*
 * Reads a file in blocks under a byte cap and words the reasons for refusing one.
 * open_regular_file checks kind, identity and size and returns a descriptor, which a Source can
 * then read through. The inline peek and get call fill only when p_ meets end_, and fill moves
 * both and done_ together, since offset is worked out from all three. Failures are thrown as
 * phrases meant to follow a file's name.
 */
#include "stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace korva::recorder {

namespace {

constexpr std::size_t kBuffer = 1 << 16;

std::string size_text(std::uint64_t bytes) {
  char text[32];
  if (bytes >= (1ull << 30)) {
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1ull << 30));
  } else {
    // Smaller sizes stay in MiB, so 512 KiB gives "0.5 MiB".
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1ull << 20));
  }
  return text;
}

std::string too_large(std::uint64_t most) { return "it is larger than the " + size_text(most) + " a recorder reads"; }

const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

Source::Source(int fd, std::uint64_t most) : fd_(fd), most_(most), buffer_(kBuffer) {}

bool Source::fill() {
  // Text in memory has no descriptor, so its end is final.
  if (fd_ < 0) return false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    // A signal interrupted the read before any byte arrived; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::string("it cannot be read: ") + std::strerror(errno));
    if (n == 0) return false;
    done_ += static_cast<std::uint64_t>(n);
    // The file grew since it was looked at: the cap holds for what is read.
    if (done_ > most_) throw std::runtime_error(too_large(most_));
    // With 65536 bytes read and 100 taken, offset gives 65536 - 65436 = 100.
    p_ = buffer_.data();
    end_ = p_ + n;
    return true;
  }
}

void Source::rewind() {
  if (text_ != nullptr) {
    p_ = text_;
    return;
  }
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw std::runtime_error(std::string("it cannot be read: ") + std::strerror(errno));
  // Equal pointers make the next peek or get call fill, and a zero done_ restarts both offset and
  // the cap.
  p_ = end_ = nullptr;
  done_ = 0;
}

int open_regular_file(const std::filesystem::path& path, std::uint64_t most, const char* what) {
  struct stat named{};
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (::stat(path.c_str(), &named) != 0) throw std::runtime_error(std::strerror(errno));
  // Looked at before it is opened: opening a named pipe waits for a writer, and a
  // device may do something when opened.
  if (!S_ISREG(named.st_mode)) {
    throw std::runtime_error(std::string("it is ") + kind_of(named.st_mode) + ", not " + what);
  }
  // Never waiting, never the terminal, should another file have taken the name since.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::strerror(errno));
  struct stat opened{};
  // Device and inode together identify a file, so a mismatch means the name now leads elsewhere.
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev ||
      opened.st_ino != named.st_ino) {
    ::close(fd);
    throw std::runtime_error("it changed while it was opened; open it again");
  }
  if (static_cast<std::uint64_t>(opened.st_size) > most) {
    ::close(fd);
    throw std::runtime_error(too_large(most) + " (" + size_text(static_cast<std::uint64_t>(opened.st_size)) + ")");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The caller must close this; Source does not.
  return fd;
}

}  // namespace korva::recorder
