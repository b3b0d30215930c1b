// Where the dynamic loader looks for a library that another, loaded library asks
// for by file name (as the board control asks for its bus driver).
#pragma once

#include <filesystem>

namespace korva::automation {

// The file `file_name` in the first folder of the search list of the loaded
// library `handle` (LD_LIBRARY_PATH, the library's RUNPATH with $ORIGIN
// expanded, the system folders) that holds it; empty when none does.
std::filesystem::path find_on_search_path(void* handle, const char* file_name);

}  // namespace korva::automation
