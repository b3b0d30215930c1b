// The tests' private environment leaves nothing behind in the temporary folder,
// whichever process made it and however that process ends.
#include "korva/testing/environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "korva/testing/unprivileged.h"

namespace fs = std::filesystem;

namespace {

// A child process that made its own environment and ends with _exit(), as
// in_child_process() ends it: its folder is gone once the call has returned.
TEST(PrivateEnvironment, AChildThatMadeItsOwnLeavesNothingBehind) {
  const std::string made = korva::testing::in_child_process([] {
    const fs::path root = korva::testing::isolate();
    std::ofstream(korva::testing::make_temp_folder("work") / "file") << "x";
    return root.string();
  });
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.rfind(fs::temp_directory_path().string(), 0), 0u) << made;
  EXPECT_FALSE(fs::exists(made)) << made << " was left behind";
}

// A child forked after the environment was made uses its parent's, and one that
// ends with exit() (running the handlers of the process's end) leaves it to the
// parent, which still has it.
TEST(PrivateEnvironment, AChildThatEndsWithExitLeavesItsParentsEnvironment) {
  const fs::path root = korva::testing::isolate();
  const pid_t child = fork();
  if (child == 0) {
    korva::testing::isolate();
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(fs::is_directory(root / "home")) << root << " was removed by a child";
}

// The user's runtime folder is the process's own, for it alone: what Qt keeps
// there does not go into the temporary folder (/tmp/runtime-USER).
TEST(PrivateEnvironment, TheRuntimeFolderIsPrivate) {
  const fs::path root = korva::testing::isolate();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(fs::path(runtime).parent_path(), root);
  struct stat st{};
  ASSERT_EQ(stat(runtime, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
}

}  // namespace
