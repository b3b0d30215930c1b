// Where the dynamic loader looks for a library that another library asks for by
// file name (as the board control asks for its bus driver, and the bus driver
// for its port service), worked out from the asking library's own file, so that
// the answer holds however that library was loaded.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korva::automation {

// What a library's dynamic section says about the libraries it needs.
struct DynamicLinks {
  std::vector<std::string> needed;  // DT_NEEDED, in order
  std::string runpath;              // DT_RUNPATH, unexpanded
  std::string rpath;                // DT_RPATH, used by the loader only where there is no RUNPATH
};

// Reads the dynamic section of the ELF64 file open on `fd`; false when it is no
// such file or its dynamic section does not fit in it.
bool read_dynamic_links(int fd, DynamicLinks& links);

// The folders the loader searches for a library that `links`, read from the file
// `loader` (a real path), asks for: its RPATH where it has no RUNPATH, then
// LD_LIBRARY_PATH (unless the program runs with raised privileges), then its
// RUNPATH, with $ORIGIN the folder of `loader`. The system's own folders are not
// in the list.
std::vector<std::filesystem::path> search_folders(const std::filesystem::path& loader, const DynamicLinks& links);

// The file `file_name` in the first of the search folders of the library file
// `loader` that holds it; empty when none does (the loader would then look in the
// system's folders).
std::filesystem::path find_needed_library(const std::filesystem::path& loader, const char* file_name);

// The file the code or data at `address` was mapped from, as the kernel names
// it; empty when no file is. Unlike dladdr(), right also for a library loaded
// through a descriptor.
std::filesystem::path loaded_file_of(const void* address);

}  // namespace korva::automation
