#include "korva/automation/library_trust.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "korva/automation/library_search.h"

namespace korva::automation {

namespace fs = std::filesystem;

namespace {

bool owned_by_caller_or_root(const struct stat& st) { return st.st_uid == 0 || st.st_uid == geteuid(); }

std::string owner_text(const struct stat& st) { return "uid " + std::to_string(st.st_uid); }

// The folders from `file`'s own folder up to the root, each of which could let
// another user swap the file for one of theirs. Its own folder must be closed to
// group and others; one above may be open if it is sticky, as /tmp is.
std::string folder_problem(const fs::path& file) {
  bool holding = true;
  for (fs::path dir = file.parent_path();; dir = dir.parent_path(), holding = false) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0)
      return "cannot check the folder " + dir.string() + " (" + std::strerror(errno) + ")";
    if (!owned_by_caller_or_root(st))
      return "its folder " + dir.string() + " belongs to another user (" + owner_text(st) +
             "), who could replace it";
    const bool open = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (open && (holding || (st.st_mode & S_ISVTX) == 0)) {
      const char* who = (st.st_mode & S_IWOTH) != 0 ? "any user" : "its group";
      return std::string("its folder ") + dir.string() + " may be written by " + who +
             (holding ? ", who could put another file in its place or beside it"
                      : ", who could replace the folders below it") +
             " (chmod go-w " + dir.string() + ")";
    }
    if (dir == dir.root_path()) return {};
  }
}

// A library file opened for loading, and what its check found.
struct CheckedFile {
  int fd = -1;
  fs::path real;        // the path it was opened by, with no link in it
  std::string problem;  // empty: it may be loaded
  CheckedFile() = default;
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;
  ~CheckedFile() {
    if (fd >= 0) close(fd);
  }
};

// Opens `library` once and checks the open file and the folders that hold it.
void open_checked(const fs::path& library, CheckedFile& file) {
  const std::string refused = "refused to load " + library.string() + ": ";
  if (!library.is_absolute()) {
    file.problem = refused + "a library is named by its absolute path";
    return;
  }
  char* resolved = realpath(library.c_str(), nullptr);
  if (resolved == nullptr) {
    file.problem = refused + std::strerror(errno);
    return;
  }
  file.real = resolved;
  free(resolved);
  const std::string which = file.real == library ? std::string() : " (" + file.real.string() + ")";
  // Not following a link: the name was resolved above, and its folders are checked below.
  file.fd = open(file.real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st {};
  if (file.fd < 0 || fstat(file.fd, &st) != 0) {
    file.problem = refused + "it" + which + " cannot be opened (" + std::strerror(errno) + ")";
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    file.problem = refused + "it" + which + " is not a regular file";
  } else if (!owned_by_caller_or_root(st)) {
    file.problem = refused + "it" + which + " belongs to another user (" + owner_text(st) +
                   "); install or build it as yourself";
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    file.problem = refused + "it" + which +
                   " may be written by other users; remove their write permission (chmod go-w " +
                   file.real.string() + ")";
  } else if (std::string folder = folder_problem(file.real); !folder.empty()) {
    file.problem = refused + folder + "; keep libraries in a folder only you or the system can write";
  } else {
    // The folders are now known to be only the caller's or root's, so the name
    // still leads to the file opened unless one of them moved it meanwhile.
    struct stat named {};
    if (stat(file.real.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino)
      file.problem = refused + "it" + which + " was replaced while it was being checked";
  }
}

void* load_checked(CheckedFile& file, std::string& error, int depth) {
  DynamicLinks links;
  if (!read_dynamic_links(file.fd, links)) {
    error = file.real.string() + " is not a shared library of this machine";
    return nullptr;
  }
  for (const std::string& needed : links.needed) {
    if (needed.find('/') != std::string::npos) continue;  // a path: the loader opens exactly that
    if (void* loaded = dlopen(needed.c_str(), RTLD_LAZY | RTLD_NOLOAD); loaded != nullptr) {
      dlclose(loaded);  // already in the process: the loader binds that one
      continue;
    }
    fs::path path;
    for (const fs::path& folder : search_folders(file.real, links)) {
      if (access((folder / needed).c_str(), F_OK) == 0) {
        path = folder / needed;
        break;
      }
    }
    if (path.empty()) continue;  // in the system's folders, where only root installs
    if (depth >= 8) {
      error = file.real.string() + " needs libraries that need libraries, more than 8 deep";
      return nullptr;
    }
    CheckedFile dependency;
    open_checked(path, dependency);
    if (!dependency.problem.empty()) {
      error = dependency.problem + " (" + file.real.filename().string() + " needs it)";
      return nullptr;
    }
    if (load_checked(dependency, error, depth + 1) == nullptr) return nullptr;
  }
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(file.fd);
  void* handle = dlopen(by_descriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::string why = dlerror();
    // The loader names the descriptor; the user knows the file.
    if (why.rfind(by_descriptor + ": ", 0) == 0) why.erase(0, by_descriptor.size() + 2);
    error = file.real.string() + ": " + why;
    return nullptr;
  }
  file.fd = -1;  // kept open: see load_trusted_library()
  return handle;
}

}  // namespace

std::string library_trust_problem(const fs::path& library) {
  CheckedFile file;
  open_checked(library, file);
  return file.problem;
}

void* load_trusted_library(const fs::path& library, std::string& error) {
  CheckedFile file;
  open_checked(library, file);
  if (!file.problem.empty()) {
    error = file.problem;
    return nullptr;
  }
  return load_checked(file, error, 0);
}

}  // namespace korva::automation
