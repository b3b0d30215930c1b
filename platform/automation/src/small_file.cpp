#include "korva/automation/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korva::automation {

namespace {

std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

}  // namespace

std::string SmallFile::problem() const {
  switch (trouble) {
    case Trouble::None: return {};
    case Trouble::Missing: return "does not exist";
    case Trouble::CannotOpen: return std::string("cannot be read (") + std::strerror(error) + ")";
    case Trouble::Link: return "is a symbolic link, and none is followed here";
    case Trouble::NotRegular: return "is " + kind + ", not a file";
    case Trouble::TooLarge: return "is too long";
  }
  return {};
}

SmallFile read_small_file(const std::filesystem::path& path, std::size_t max_bytes, SmallFileLinks links) {
  SmallFile file;
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == SmallFileLinks::Refuse ? O_NOFOLLOW : 0);
  const int fd = open(path.c_str(), flags);
  if (fd < 0) {
    file.error = errno;
    file.trouble = errno == ENOENT                                   ? SmallFile::Trouble::Missing
                   : errno == ELOOP && links == SmallFileLinks::Refuse ? SmallFile::Trouble::Link
                                                                       : SmallFile::Trouble::CannotOpen;
    return file;
  }
  struct stat st {};
  const bool examined = fstat(fd, &st) == 0;
  file.mode = st.st_mode & 07777;
  if (!examined || !S_ISREG(st.st_mode)) {
    file.trouble = SmallFile::Trouble::NotRegular;
    file.kind = kind_of(st.st_mode);
  } else if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    file.trouble = SmallFile::Trouble::TooLarge;
  } else {
    // One byte more than allowed tells a file that grew meanwhile.
    file.text.resize(max_bytes + 1);
    std::size_t length = 0;
    for (ssize_t n; length < file.text.size() &&
                    (n = read(fd, file.text.data() + length, file.text.size() - length)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        file.trouble = SmallFile::Trouble::CannotOpen;
        file.error = errno;
        break;
      }
      length += static_cast<std::size_t>(n);
    }
    file.text.resize(length);
    if (file.trouble == SmallFile::Trouble::None && length > max_bytes) file.trouble = SmallFile::Trouble::TooLarge;
    if (file.trouble != SmallFile::Trouble::None) file.text.clear();
  }
  close(fd);
  return file;
}

std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out;
}

}  // namespace korva::automation
