#include "korva/forms/text_file.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "korva/automation/runtime_error.h"
#include "korva/forms/file_errors.h"

namespace korva::forms {

namespace {

namespace err = automation::err;

// Closes a descriptor when it goes out of scope; release() hands it over.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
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

// A save refused for what the name is, not for a failing call: `number` with its
// standard text, then why.
automation::RuntimeError refused(int number, const std::string& why) {
  return {number, std::string(automation::standard_description(number)) + ": " + why, {}};
}

std::string not_regular(const std::string& shown) {
  return shown + " is not a regular file (a folder, a device or a pipe), and a log is saved only to an "
                 "ordinary file: choose another name";
}

// Where a save goes: the folder that holds the file, held open so that nothing can
// move it in between, and the file's name in it. `shown` is the path that reached
// it, for messages.
struct Place {
  Descriptor folder;
  std::string name;
  std::string shown;
};

// The names of `path` in order; "." last when it ends in a slash, so that the
// last name is a folder's and the save is refused as for a folder.
void push_names(std::deque<std::string>& names, const std::string& path) {
  std::deque<std::string> mine;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) mine.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (path.back() == '/') mine.push_back(".");
  names.insert(names.begin(), mine.begin(), mine.end());
}

Descriptor open_folder(int at, const char* name) {
  Descriptor folder(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) throw file_system_error(errno);
  return folder;
}

// Whether a link of `link`'s owner in the folder `folder` may be followed: not in
// a sticky folder that everyone may write (/tmp), unless the link is the user's
// own or the folder owner's. The kernel's fs.protected_symlinks rule, applied here
// whatever the machine's setting, as the save reads its links itself.
bool may_follow(const struct stat& folder, const struct stat& link) {
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Finds where a save of `path` goes, one name at a time from a folder held open,
// as the kernel would resolve it, but following each symbolic link itself: a link
// stays a link and the file it names is what the save replaces. A link that
// another user left in a shared sticky folder is refused, and so is a link whose
// file does not exist: a save never creates a file through a link.
Place find_place(const std::string& path) {
  std::deque<std::string> names;
  push_names(names, path);
  Place place{open_folder(AT_FDCWD, path.front() == '/' ? "/" : "."), {}, path.front() == '/' ? "/" : ""};
  int links = 0;
  bool through_link = false;  // the last name comes from a link
  std::string link_shown;     // the first link that led to it
  while (!names.empty()) {
    std::string name = std::move(names.front());
    names.pop_front();
    const bool last = names.empty();
    if (name == "." || name == "..") {
      if (last) throw file_system_error(EISDIR);
      if (name == "..") place.folder = open_folder(place.folder.get(), "..");
      place.shown += name + "/";
      continue;
    }
    struct stat st{};
    if (::fstatat(place.folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !last) throw file_system_error(errno);
      if (through_link) {
        throw refused(err::PathFileAccessError,
                      link_shown + " is a symbolic link to " + place.shown + name +
                          ", which does not exist, and a save never makes a file through a link: save to the "
                          "file's own name, or remove the link");
      }
      place.name = std::move(name);
      return place;
    }
    if (S_ISLNK(st.st_mode)) {
      const std::string shown = place.shown + name;
      struct stat folder{};
      if (::fstat(place.folder.get(), &folder) != 0) throw file_system_error(errno);
      if (!may_follow(folder, st)) {
        throw refused(err::PermissionDenied,
                      shown + " is a symbolic link of another user in a folder that everyone may write, and a "
                              "save never follows one (it could lead into your own files): remove the link or "
                              "save under another name");
      }
      if (++links > 40) throw file_system_error(ELOOP);
      std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
      const ssize_t n = ::readlinkat(place.folder.get(), name.c_str(), target.data(), target.size());
      if (n < 0) throw file_system_error(errno);
      if (n == 0 || static_cast<std::size_t>(n) >= target.size()) throw file_system_error(ENOENT);
      target.resize(static_cast<std::size_t>(n));
      if (last && !through_link) {
        through_link = true;
        link_shown = shown;
      }
      push_names(names, target);
      if (target.front() == '/') {
        place.folder = open_folder(AT_FDCWD, "/");
        place.shown = "/";
      }
      continue;
    }
    if (last) {
      if (S_ISDIR(st.st_mode)) throw file_system_error(EISDIR);
      place.name = std::move(name);
      place.shown += place.name;
      return place;
    }
    if (!S_ISDIR(st.st_mode)) throw file_system_error(ENOTDIR);
    place.folder = open_folder(place.folder.get(), name.c_str());
    place.shown += name + "/";
  }
  throw file_system_error(ENOENT);
}

// The process's umask, read without changing it.
mode_t current_umask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr)
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// A folder's default ACL, as a file made in it with mode 0666 gets it: the owner's,
// the group class's and others' entries lose what 0666 does not give (execute).
// Null when the folder has none.
acl_t default_acl_for_new_file(int folder) {
  const std::string path = "/proc/self/fd/" + std::to_string(folder);
  acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_DEFAULT);
  if (acl == nullptr) return nullptr;
  if (::acl_entries(acl) <= 0) {
    ::acl_free(acl);
    return nullptr;
  }
  bool has_mask = false;
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (::acl_get_tag_type(entry, &tag) == 0 && tag == ACL_MASK) has_mask = true;
  }
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t permissions;
    if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &permissions) != 0) continue;
    if (tag == ACL_USER_OBJ || tag == ACL_OTHER || tag == ACL_MASK || (tag == ACL_GROUP_OBJ && !has_mask))
      ::acl_delete_perm(permissions, ACL_EXECUTE);
  }
  return acl;
}

// Copies the extended attributes of `from` to `to` (the ACL apart, give_access()
// takes it). False when one of them cannot be copied: the user may not set it.
bool copy_attributes(int from, int to) {
  ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;  // a file system without attributes has none to keep
  std::vector<char> names(static_cast<std::size_t>(size));
  if ((size = ::flistxattr(from, names.data(), names.size())) < 0) return false;
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    if (name == "system.posix_acl_access" || name == "system.posix_acl_default") continue;
    const ssize_t length = ::fgetxattr(from, name.c_str(), nullptr, 0);
    if (length < 0) return false;
    value.resize(static_cast<std::size_t>(length));
    const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (got < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
  }
  return true;
}

// Gives the new file `fd` its final access rights: those of the file it replaces
// (`old`, open as `old_fd`: its ACL and its mode), or for a new name what a file
// made in `folder` gets (the folder's default ACL, or 0666 less the umask).
// NotKept when the old file's ACL cannot be given (the file is then written in
// place); Failed, with errno set, for any other failure.
enum class Access { Given, NotKept, Failed };
Access give_access(int fd, int old_fd, const struct stat* old, int folder) {
  if (old == nullptr) {
    if (acl_t acl = default_acl_for_new_file(folder)) {
      const int result = ::acl_set_fd(fd, acl);
      ::acl_free(acl);
      return result == 0 ? Access::Given : Access::Failed;
    }
    return ::fchmod(fd, 0666 & ~current_umask()) == 0 ? Access::Given : Access::Failed;
  }
  if (acl_t acl = ::acl_get_fd(old_fd)) {
    const int result = ::acl_set_fd(fd, acl);
    ::acl_free(acl);
    if (result != 0) return Access::NotKept;
  } else if (errno != ENOTSUP) {
    return Access::NotKept;
  }
  // After the ACL, which sets the permission bits, the set-user, set-group and
  // sticky bits, which it does not.
  return ::fchmod(fd, old->st_mode & 07777) == 0 ? Access::Given : Access::Failed;
}

// A hidden new file beside `place`'s name, made with O_EXCL so that nothing already
// there is ever written through, and 0600 so that nobody else can open it before
// it has its final access rights. The descriptor, or -1 with errno set.
int make_new_file_beside(const Place& place, std::string& made) {
  const std::string stem = "." + place.name.substr(0, 200) + ".";
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem;
    for (int i = 0; i < 6; ++i) name += kLetters[QRandomGenerator::global()->bounded(62)];
    const int fd = ::openat(place.folder.get(), name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      made = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

enum class Replaced { Done, InPlace };

// Writes `bytes` to a new file beside `place`'s name, gives it the access rights
// and attributes of the old one, flushes it to the disk and renames it over the
// name, so that the earlier file stays whole until the new one is complete. `old`
// is the existing file's status and `old_fd` the file open (nullptr and -1 for a
// new name). InPlace when the folder takes no new file, or the new one could not
// keep the old one's owner, ACL or attributes: then the file itself is to be
// written. Any other failure removes the new file and raises its error; the
// earlier file is untouched.
Replaced replace(const Place& place, int old_fd, const struct stat* old, const QByteArray& bytes) {
  std::string made;
  Descriptor fd(make_new_file_beside(place, made));
  if (fd.get() < 0) {
    if (errno == EACCES || errno == EPERM) return Replaced::InPlace;
    throw file_system_error(errno);
  }
  const int folder = place.folder.get();
  const auto remove_new = [&] { ::unlinkat(folder, made.c_str(), 0); };
  const auto give_up = [&](int error) {
    remove_new();
    return file_system_error(error);
  };
  if (old != nullptr) {
    // The owner first: changing it clears the set-user and set-group bits.
    if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        ::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
      remove_new();
      return Replaced::InPlace;
    }
    if (!copy_attributes(old_fd, fd.get())) {
      remove_new();
      return Replaced::InPlace;
    }
  }
  if (const int error = write_all(fd.get(), bytes)) throw give_up(error);
  // The final access rights last, once the text is in: until then only the user
  // can open the new file.
  switch (give_access(fd.get(), old_fd, old, folder)) {
    case Access::Given: break;
    case Access::NotKept: remove_new(); return Replaced::InPlace;
    case Access::Failed: throw give_up(errno);
  }
  if (::fsync(fd.get()) != 0) throw give_up(errno);
  if (const int error = close_written(fd.release())) throw give_up(error);
  if (::renameat(folder, made.c_str(), folder, place.name.c_str()) != 0) {
    // A file that is a mount point of its own (a bind mount) cannot be renamed over.
    if (errno == EBUSY || errno == EXDEV) {
      remove_new();
      return Replaced::InPlace;
    }
    throw give_up(errno);
  }
  // The new name is on the disk once the folder is; a folder that cannot be
  // synced (some file systems refuse it) still holds the saved file.
  if (const int dir = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Replaced::Done;
}

// Writes `bytes` through `fd`, open for writing on the file itself, truncated
// first, then closed.
void write_in_place(Descriptor& fd, const QByteArray& bytes) {
  if (::ftruncate(fd.get(), 0) != 0) throw file_system_error(errno);
  if (const int error = write_all(fd.get(), bytes)) throw file_system_error(error);
  if (const int error = close_written(fd.release())) throw file_system_error(error);
}

// Opens the file at `place` for writing, never through a link and never waiting
// (a pipe with no reader), and only when it is a regular file; with `create`, a
// new one. Its status goes to `st`.
Descriptor open_regular(const Place& place, bool create, struct stat& st) {
  const int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
  Descriptor fd(::openat(place.folder.get(), place.name.c_str(), flags, 0666));
  if (fd.get() < 0) {
    // A link put there since the name was looked at, or a pipe without a reader.
    if (errno == ELOOP || errno == ENXIO) throw refused(err::PathFileAccessError, not_regular(place.shown));
    throw file_system_error(errno);
  }
  if (::fstat(fd.get(), &st) != 0) throw file_system_error(errno);
  if (!S_ISREG(st.st_mode)) throw refused(err::PathFileAccessError, not_regular(place.shown));
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

void write_text_file(const QString& path, const QString& text) {
  QStringEncoder encode(QStringConverter::System);
  write_file(path, encode(text + QStringLiteral("\r\n")));
}

void write_file(const QString& path, const QByteArray& bytes) {
  const std::string given = QFile::encodeName(path).toStdString();
  if (given.empty()) throw file_system_error(ENOENT);

  const Place place = find_place(given);
  struct stat st{};
  if (::fstatat(place.folder.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) throw file_system_error(errno);
    if (replace(place, -1, nullptr, bytes) == Replaced::Done) return;
    Descriptor made = open_regular(place, true, st);
    write_in_place(made, bytes);
    return;
  }
  if (!S_ISREG(st.st_mode)) throw refused(err::PathFileAccessError, not_regular(place.shown));
  // Opening the file itself proves that the user may write it (a read-only file is
  // refused here, not replaced).
  Descriptor existing = open_regular(place, false, st);
  // A file with several names is written in place: replacing it would keep the
  // earlier text under the others.
  if (st.st_nlink == 1 && replace(place, existing.get(), &st, bytes) == Replaced::Done) return;
  write_in_place(existing, bytes);
}

}  // namespace korva::forms
