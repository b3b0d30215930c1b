// A registry and a virtual board of the benchmark's own, removed at the end:
// the first call of private_environment() points XDG_DATA_HOME and
// KORVASIM_INSTANCE into a fresh folder.
#pragma once

#include <stdlib.h>
#include <sys/mman.h>

#include <filesystem>
#include <string>

#include "korva/sim/board.h"

namespace korva::bench {

struct PrivateEnvironment {
  std::filesystem::path root;
  PrivateEnvironment() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korva-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    setenv("KORVASIM_INSTANCE", ("bench" + root.filename().string()).c_str(), 1);
  }
  ~PrivateEnvironment() {
    shm_unlink(korva::sim::board_name(888).c_str());
    std::filesystem::remove_all(root);
  }
};

inline PrivateEnvironment& private_environment() {
  static PrivateEnvironment env;
  return env;
}

}  // namespace korva::bench
