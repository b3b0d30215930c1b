#include "korva/forms/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <cerrno>
#include <string>
#include <utility>

#include "korva/forms/file_errors.h"

namespace korva::forms {

namespace {

// Closes a descriptor when it goes out of scope; release() hands it over.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Writes all of `bytes` to `fd`; the errno of the failure, or 0.
int write_all(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    left -= written;
  }
  return 0;
}

// Closes `fd`, which was written to: a full or failing disk may only tell here
// (network and FUSE file systems). The errno of the failure, or 0.
int close_written(int fd) { return ::close(fd) != 0 && errno != EINTR ? errno : 0; }

// The folder part of `path` ("." for a bare name) and its last name.
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `path` with the symbolic links of its last name followed, so that the file a
// link names is what a save replaces and the link stays a link. A link chain too
// long to follow is left for open() to refuse (ELOOP).
std::string without_links(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : folder_of(path) + "/" + target;
  }
  return path;
}

// A hidden new file beside `target`, made with O_EXCL so that nothing already
// there is ever written through. A new file gets the permissions a file made in
// that folder gets (0666 less the umask, or the folder's default ACL); the
// caller gives it the old file's. The descriptor, or -1 with errno set.
int make_new_file_beside(const std::string& target, std::string& made) {
  const std::string stem = folder_of(target) + "/." + name_of(target).substr(0, 200) + ".";
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem;
    for (int i = 0; i < 6; ++i) name += kLetters[QRandomGenerator::global()->bounded(62)];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      made = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

enum class Replaced { Done, InPlace };

// Writes `bytes` to a new file beside `target`, flushes it to the disk and renames
// it over `target`, so that the earlier file stays whole until the new one is
// complete. `old` is the existing file's status (nullptr for a new name). InPlace
// when the folder takes no new file, or the new one could not keep the old one's
// owner: then the file itself is to be written. Any other failure removes the new
// file and raises its error; the earlier file is untouched.
Replaced replace(const std::string& target, const struct stat* old, const QByteArray& bytes) {
  std::string made;
  Descriptor fd(make_new_file_beside(target, made));
  if (fd.get() < 0) {
    if (errno == EACCES || errno == EPERM) return Replaced::InPlace;
    throw file_system_error(errno);
  }
  const auto give_up = [&](int error) {
    ::unlink(made.c_str());
    return file_system_error(error);
  };
  if (old != nullptr) {
    // The owner first: changing it clears the set-user and set-group bits.
    if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        ::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
      ::unlink(made.c_str());
      return Replaced::InPlace;
    }
    if (::fchmod(fd.get(), old->st_mode & 07777) != 0) throw give_up(errno);
  }
  if (const int error = write_all(fd.get(), bytes)) throw give_up(error);
  if (::fsync(fd.get()) != 0) throw give_up(errno);
  if (const int error = close_written(fd.release())) throw give_up(error);
  if (::rename(made.c_str(), target.c_str()) != 0) {
    // A file that is a mount point of its own (a bind mount) cannot be renamed over.
    if (errno == EBUSY || errno == EXDEV) {
      ::unlink(made.c_str());
      return Replaced::InPlace;
    }
    throw give_up(errno);
  }
  // The new name is on the disk once the folder is; a folder that cannot be
  // synced (some file systems refuse it) still holds the saved file.
  if (const int dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Replaced::Done;
}

// Writes `bytes` through `fd`, open for writing on the file itself: truncated
// first when `truncate` (a regular file), then closed.
void write_in_place(Descriptor& fd, bool truncate, const QByteArray& bytes) {
  if (truncate && ::ftruncate(fd.get(), 0) != 0) throw file_system_error(errno);
  if (const int error = write_all(fd.get(), bytes)) throw file_system_error(error);
  if (const int error = close_written(fd.release())) throw file_system_error(error);
}

}  // namespace

void write_text_file(const QString& path, const QString& text) {
  QStringEncoder encode(QStringConverter::System);
  const QByteArray bytes = encode(text + QStringLiteral("\r\n"));
  const std::string given = QFile::encodeName(path).toStdString();
  if (given.empty()) throw file_system_error(ENOENT);

  const std::string target = without_links(given);
  // Opening the file itself proves that the user may write it (a read-only file is
  // refused here, not replaced) and says what it is.
  Descriptor existing(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
  if (existing.get() < 0) {
    // A name that ends in a slash, or a folder that is gone: open as before, so that
    // the error is the one a plain save meets.
    if (errno != ENOENT || target.back() == '/') throw file_system_error(errno);
    if (replace(target, nullptr, bytes) == Replaced::Done) return;
    Descriptor made(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (made.get() < 0) throw file_system_error(errno);
    write_in_place(made, false, bytes);
    return;
  }
  struct stat old{};
  if (::fstat(existing.get(), &old) != 0) throw file_system_error(errno);
  // A device or a pipe is written to, never replaced; so is a file with several
  // names, which would otherwise keep the earlier text under the others.
  const bool regular = S_ISREG(old.st_mode);
  if (regular && old.st_nlink == 1 && replace(target, &old, bytes) == Replaced::Done) return;
  write_in_place(existing, regular, bytes);
}

}  // namespace korva::forms
