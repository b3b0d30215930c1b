// Whether a library may be loaded into this process, and loading it so that what
// was checked is what runs. Loading a library runs its code as the caller, so the
// library must be one that no other user can have made or can replace: the rule
// careful programs apply to their keys and plug-ins.
#pragma once

#include <filesystem>
#include <string>

namespace korva::automation {

// Why `library` must not be loaded, in one sentence that names the path and the
// fix; empty when it may be. Refused: a relative path (it would be resolved
// against whatever folder the program runs in); anything but a regular file; a
// file owned by neither the caller nor root, or that group or others may write;
// a file whose own folder is owned by neither, or may be written by group or
// others (a sticky bit does not help there: anyone may add a file beside it); a
// file below a folder owned by neither, or that group or others may write
// without the sticky bit (the entries of a sticky folder are safe from others,
// so a build tree under /tmp is fine).
std::string library_trust_problem(const std::filesystem::path& library);

// Loads `library` as dlopen(RTLD_NOW | RTLD_LOCAL) would, after the check above,
// and returns its handle; nullptr with `error` set when it is refused or cannot
// be loaded. The file is opened once; the check is made on that descriptor and
// the descriptor is what is loaded, so nothing can be swapped in between. The
// libraries it needs that the loader would find in the library's own search
// folders (its RUNPATH, LD_LIBRARY_PATH) and that are not loaded yet, the port
// service or adapter service beside a bus driver, are checked and loaded the
// same way first; those in the system's folders are left to the loader.
// The descriptor stays open for the life of the process: its number names the
// library in the loader's list.
void* load_trusted_library(const std::filesystem::path& library, std::string& error);

}  // namespace korva::automation
