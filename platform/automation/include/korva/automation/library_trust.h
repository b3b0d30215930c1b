// Whether a control library may be loaded into this process. Loading a library
// runs its code as the caller, so the library must be one that no other user can
// have made or can replace: the same rule careful programs apply to their keys
// and plug-ins.
#pragma once

#include <filesystem>
#include <string>

namespace korva::automation {

// Why `library` must not be loaded, in one sentence that names the path and the
// fix; empty when it may be. Refused: a relative path (it would be resolved
// against whatever folder the program runs in); anything but a regular file; a
// file owned by neither the caller nor root; a file that group or others may
// write; a file in a folder (or below a folder) that is owned by neither the
// caller nor root, or that others may write without the sticky bit.
std::string library_trust_problem(const std::filesystem::path& library);

}  // namespace korva::automation
