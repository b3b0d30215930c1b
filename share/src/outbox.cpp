/*
 * Keeps finished CSV runs as numbered files in one private folder until they have been delivered.
 * The constructor opens the folder once and checks it through the descriptor fd_, and the locking,
 * adding, listing, reading and removing all go through that descriptor, so the path is not looked
 * up again. A run goes from add, which writes a hidden file and renames it to ID.csv, through ids
 * and read to remove. Failures to set up, lock or add throw, while ids and read come back empty.
 */
#include "outbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "class_rules.h"

namespace korva::share {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

std::string file_name(std::uint64_t id) { return std::to_string(id) + ".csv"; }

// The id of a file name "ID.csv" (ID digits only), or nothing.
std::optional<std::uint64_t> id_of(std::string_view name) {
  if (!name.ends_with(".csv")) return std::nullopt;
  name.remove_suffix(4);
  // Nineteen digits are at most 9999999999999999999, below 2^64 (about 1.8e19), so the sum below
  // cannot overflow; a longer name is passed over.
  if (name.empty() || name.size() > 19) return std::nullopt;
  std::uint64_t id = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return id;
}

// One write may take only part of the data, so what was taken is cut from the front and the rest
// offered again.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string read_at_most(int fd, std::size_t cap) {
  std::string text(cap, '\0');
  std::size_t have = 0;
  while (have < text.size()) {
    const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    // End of file and a read error both end the loop, and the caller gets the bytes read so far
    // either way.
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  text.resize(have);
  return text;
}

fs::path default_outbox() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return fs::path(state) / "korvalab" / "outbox";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/')
    throw std::runtime_error("no home folder for the outbox of runs (HOME is not an absolute path)");
  return fs::path(home) / ".local" / "state" / "korvalab" / "outbox";
}

Outbox::Outbox(fs::path folder) : folder_(std::move(folder)) {
  // The parents as a user's XDG folders are made; only the outbox itself must be private.
  fs::path parent;
  // For /a/b/outbox this tries "/", "/a" and "/a/b" in turn; EEXIST is the normal answer for those
  // already there.
  for (const fs::path& part : folder_.parent_path()) {
    parent /= part;
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) fail("cannot make " + parent.string(), errno);
  }
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) fail("cannot make " + folder_.string(), errno);
  fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) fail("cannot open the outbox " + folder_.string() + " (it must be a folder, not a link)", errno);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail("cannot read " + folder_.string(), errno);
  // Checked on the open descriptor, since mkdir also accepts a folder that was already there. Any
  // group or other bit refuses it: 0750 & 077 leaves 050.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd_);
    fd_ = -1;
    throw std::runtime_error("the outbox " + folder_.string() +
                             " is not a private folder of this user (it must be owned by you, mode 0700)");
  }
}

Outbox::~Outbox() {
  if (fd_ >= 0) ::close(fd_);
}

bool Outbox::try_lock() {
  // The lock belongs to this opening of the folder, so a second Outbox is refused even within the
  // same process.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    fail("cannot lock the outbox " + folder_.string(), errno);
  }
  return true;
}

std::uint64_t Outbox::add(std::string_view csv) {
  // The id: the time in milliseconds, the next free one if that is taken.
  std::uint64_t id = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  // The name does not end in .csv, so id_of passes it over and ids never lists a run still being
  // written.
  const std::string hidden = ".new-" + std::to_string(::getpid()) + "-" + std::to_string(id);
  const int fd = ::openat(fd_, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) fail("cannot write a run in " + folder_.string(), errno);
  // The data is synced before the rename, so that ID.csv does not name a file whose bytes are not
  // yet on disk.
  const bool written = write_all(fd, csv) && ::fsync(fd) == 0;
  // Kept now, because close and unlinkat may change errno before it is reported.
  const int error = errno;
  ::close(fd);
  if (!written) {
    ::unlinkat(fd_, hidden.c_str(), 0);
    fail("cannot write a run in " + folder_.string(), error);
  }
  // renameat2 with RENAME_NOREPLACE: a run already of that id is never replaced.
  for (;; ++id) {
    if (::renameat2(fd_, hidden.c_str(), fd_, file_name(id).c_str(), RENAME_NOREPLACE) == 0) return id;
    if (errno != EEXIST) {
      const int e = errno;
      ::unlinkat(fd_, hidden.c_str(), 0);
      fail("cannot put a run in " + folder_.string(), e);
    }
  }
}

std::vector<std::uint64_t> Outbox::ids() const {
  std::vector<std::uint64_t> found;
  // A fresh descriptor has its own read position, so each listing starts at the beginning, and
  // closedir closes this one rather than fd_.
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return found;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return found;
  }
  while (const dirent* entry = ::readdir(dir))
    if (const auto id = id_of(entry->d_name)) found.push_back(*id);
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::string> Outbox::read(std::uint64_t id) const {
  // O_NONBLOCK keeps the open from waiting on a FIFO of that name, which S_ISREG then refuses.
  const int fd = ::openat(fd_, file_name(id).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      static_cast<std::uint64_t>(st.st_size) > kMaxRunBytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text = read_at_most(fd, static_cast<std::size_t>(st.st_size));
  ::close(fd);
  return text;
}

void Outbox::remove(std::uint64_t id) { ::unlinkat(fd_, file_name(id).c_str(), 0); }

}  // namespace korva::share
