// Reading a small file another user may have made (the lab's class setting, a
// password for the broker) in the safe form: korvalab share and the teacher's
// page both read theirs here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "class_rules.h"

namespace korva::share {

// The file's bytes, read only when it is a regular file (not followed through a
// link) owned by root or the user, that no one else may write, at most `cap`
// bytes; else raises BadClassSetting naming `what` and the file.
std::string read_trusted(const std::filesystem::path& file, std::size_t cap, const char* what);

// The password on the one line of `file` (read_trusted, at most 256 bytes, a
// final newline taken off); raises BadClassSetting for an empty file or one of
// more than a line of printable text.
std::string password_from(const std::filesystem::path& file);

// The lab's class setting: the first korvalab/class of $XDG_CONFIG_DIRS, then
// /etc (read_trusted, parse_class_setting); empty when there is none.
ClassSetting lab_setting();

}  // namespace korva::share
