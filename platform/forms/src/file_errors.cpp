#include "korva/forms/file_errors.h"

#include <array>
#include <cerrno>

namespace korva::forms {

namespace {
namespace err = automation::err;

struct Mapping {
  int errno_value;
  int number;
};
constexpr std::array kMappings{
    Mapping{ENOENT, err::PathNotFound},      Mapping{ENOTDIR, err::PathNotFound},
    Mapping{EISDIR, err::PathFileAccessError}, Mapping{ENAMETOOLONG, err::PathFileAccessError},
    Mapping{EACCES, err::PermissionDenied},  Mapping{EPERM, err::PermissionDenied},
    Mapping{EROFS, err::PermissionDenied},   Mapping{ETXTBSY, err::PermissionDenied},
    Mapping{ENOSPC, 61},                     Mapping{EDQUOT, 61},
    Mapping{EFBIG, 61},                      Mapping{EIO, 57},
    Mapping{EMFILE, 67},                     Mapping{ENFILE, 67},
};

// Standard texts of the file errors that the shared table does not carry.
const char* extra_description(int number) {
  switch (number) {
    case 57: return "Device I/O error";
    case 61: return "Disk full";
    case 67: return "Too many files";
    default: return nullptr;
  }
}
}  // namespace

automation::RuntimeError file_system_error(int errno_value) {
  int number = err::PathFileAccessError;
  for (const auto& m : kMappings)
    if (m.errno_value == errno_value) number = m.number;
  if (const char* text = extra_description(number)) return {number, text, {}};
  return automation::RuntimeError(number);
}

}  // namespace korva::forms
