#include "korva/automation/library_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korva::automation {

namespace fs = std::filesystem;

namespace {

bool owned_by_caller_or_root(const struct stat& st) { return st.st_uid == 0 || st.st_uid == geteuid(); }

std::string owner_text(const struct stat& st) { return "uid " + std::to_string(st.st_uid); }

// The folders from `file`'s own folder up to the root, each of which could let
// another user swap the file for one of theirs.
std::string folder_problem(const fs::path& file) {
  for (fs::path dir = file.parent_path();; dir = dir.parent_path()) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0)
      return "cannot check the folder " + dir.string() + " (" + std::strerror(errno) + ")";
    if (!owned_by_caller_or_root(st))
      return "its folder " + dir.string() + " belongs to another user (" + owner_text(st) +
             "), who could replace it";
    if ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0)
      return "its folder " + dir.string() + " may be written by any user, who could replace it";
    if (dir == dir.root_path()) return {};
  }
}

}  // namespace

std::string library_trust_problem(const fs::path& library) {
  const std::string refused = "refused to load " + library.string() + ": ";
  if (!library.is_absolute()) return refused + "a control library is named by its absolute path";
  char* resolved = realpath(library.c_str(), nullptr);
  if (resolved == nullptr) return refused + std::strerror(errno);
  const fs::path real = resolved;
  free(resolved);
  struct stat st {};
  if (stat(real.c_str(), &st) != 0) return refused + std::strerror(errno);
  const std::string which = real == library ? std::string() : " (" + real.string() + ")";
  if (!S_ISREG(st.st_mode)) return refused + "it" + which + " is not a regular file";
  if (!owned_by_caller_or_root(st))
    return refused + "it" + which + " belongs to another user (" + owner_text(st) +
           "); install or build it as yourself";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return refused + "it" + which + " may be written by other users; remove their write permission (chmod go-w " +
           real.string() + ")";
  if (std::string folder = folder_problem(real); !folder.empty())
    return refused + folder + "; keep control libraries in a folder only you or the system can write";
  return {};
}

}  // namespace korva::automation
