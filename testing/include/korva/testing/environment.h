// The private environment of one test process.
//
// Tests run in parallel, each in its own process; anything they share (the home
// folder, the per-user control registry, the virtual board) would make them
// interfere. Every test of the upper layers starts with
//
//   korva::testing::isolate();
//   korva::testing::register_control();
//
// and then creates its board control by ProgID as a program would.
#pragma once

#include <filesystem>
#include <string>

namespace korva::testing {

// Gives this process a fresh folder of its own (removed when the process ends)
// and points HOME, XDG_DATA_HOME (the control registry), XDG_DATA_DIRS (the
// machine's records: none), XDG_CONFIG_HOME and XDG_CONFIG_DIRS (the user's and
// the lab's board settings: none), XDG_RUNTIME_DIR (0700: the user's bus memory, Qt's files) and
// KORVASIM_INSTANCE (the set of virtual boards) into it; a launcher's records (KORVALAB_RECORDS) are dropped, and
// where this machine has /etc/korvalab, the process sees it empty (in a mount
// namespace of its own). Returns that folder. Calling it again in the same
// process returns the same folder.
const std::filesystem::path& isolate();

// Removes what isolate() made, when this process made it: for a child process
// that ends with _exit(), which skips the removal at the end of the process
// (in_child_process() calls it).
void remove_private_environment();

// A new, empty folder inside the private folder (isolate() first).
std::filesystem::path make_temp_folder(const std::string& name);

// This build tree's libKorvalab.so.
std::filesystem::path control_library();

// Registers control_library() in the private registry (isolate() first), as
// `korva-regsvr` would. Raises korva::automation::RuntimeError on failure.
void register_control();

// Registers another control library (e.g. a copy in a folder of the test's own).
void register_control(const std::filesystem::path& library);

}  // namespace korva::testing
