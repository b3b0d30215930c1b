/*
 * Reads small setting and password files, refusing those whose owner or mode would let another
 * user write them. read_trusted opens the file once and makes its checks on that descriptor before
 * it reads; password_from and lab_setting pass their files through it, each with its own size
 * limit, and then have the content checked.
 */
#include "trusted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "class_rules.h"
#include "outbox.h"

namespace fs = std::filesystem;

namespace korva::share {

std::string read_trusted(const fs::path& file, std::size_t cap, const char* what) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw BadClassSetting(std::string("cannot read ") + what + " " + file.string() + ": " +
                                    std::strerror(errno));
  struct stat st {};
  std::string problem;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    problem = "is not a regular file";
  else if (st.st_uid != 0 && st.st_uid != ::geteuid())
    problem = "belongs to another user";
  else if ((st.st_mode & 002) != 0 || ((st.st_mode & 020) != 0 && st.st_gid != 0 && st.st_gid != ::getegid()))
    problem = "may be written by other users";
  else if (static_cast<std::uint64_t>(st.st_size) > cap)
    problem = "is longer than " + std::to_string(cap) + " bytes";
  std::string text;
  if (problem.empty()) {
    // One byte more than allowed is asked for, so a file that grew after fstat is still caught:
    // with a cap of 256, a 257th byte refuses it.
    text = read_at_most(fd, cap + 1);
    if (text.size() > cap) problem = "is longer than " + std::to_string(cap) + " bytes";
  }
  ::close(fd);
  if (!problem.empty()) throw BadClassSetting(std::string(what) + " " + file.string() + " " + problem);
  return text;
}

std::string password_from(const fs::path& file) {
  std::string text = read_trusted(file, 256, "the password file");
  // Only one newline goes; a second one, or a carriage return, is refused by the loop below, as is
  // a space.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.empty()) throw BadClassSetting("the password file " + file.string() + " is empty");
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f)
      throw BadClassSetting("the password file " + file.string() + " holds more than one line of printable text");
  return text;
}

// The lab's class setting: the first korvalab/class of $XDG_CONFIG_DIRS, then /etc.
ClassSetting lab_setting() {
  std::vector<fs::path> folders;
  if (const char* dirs = std::getenv("XDG_CONFIG_DIRS"); dirs != nullptr && *dirs != '\0') {
    std::string_view rest = dirs;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view dir = rest.substr(0, colon);
      // Empty and relative entries are skipped: "/a::b:/c" gives /a and /c.
      if (!dir.empty() && dir.front() == '/') folders.emplace_back(std::string(dir));
      rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
  }
  folders.emplace_back("/etc");
  for (const fs::path& folder : folders) {
    const fs::path file = folder / "korvalab" / "class";
    std::error_code ec;
    // The link itself is looked at, so a dangling one counts as present and read_trusted refuses
    // it. The first file found decides; a bad one throws instead of giving way to the next folder.
    if (!fs::exists(fs::symlink_status(file, ec))) continue;
    return parse_class_setting(read_trusted(file, kMaxSettingBytes, "the class setting"), file.string());
  }
  return {};
}

}  // namespace korva::share
