#include "korva/automation/library_trust.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "korva/testing/environment.h"
#include "korva/testing/unprivileged.h"

namespace ka = korva::automation;
namespace fs = std::filesystem;

// The library whose name another program renames a copy onto at the check's
// look at the name after its open: this program's own stat() does that first
// (the program exports it, so the library's calls come here). Empty: none.
char g_replaced_at_stat[4096];

extern "C" int stat(const char* __restrict path, struct stat* __restrict st) noexcept {
  if (g_replaced_at_stat[0] != '\0' && std::strcmp(path, g_replaced_at_stat) == 0) {
    g_replaced_at_stat[0] = '\0';
    rename((std::string(path) + ".copy").c_str(), path);
  }
  return fstatat(AT_FDCWD, path, st, 0);
}

namespace {

constexpr uid_t kNobody = 65534;     // the user the checks run as (when the suite runs as root)
constexpr uid_t kOtherUser = 65533;  // someone else

// The user as whom as_unprivileged_user() runs its call.
uid_t checking_user() { return geteuid() == 0 ? kNobody : geteuid(); }

void own(const fs::path& path, uid_t uid) {
  if (geteuid() == 0) EXPECT_EQ(lchown(path.c_str(), uid, uid), 0) << path;
}

// Folders `top`/`below...` made with `mode`s and owned by the checking user,
// holding libWidget.so with `file_mode`.
fs::path make_library(const fs::path& folder, mode_t mode = 0755) {
  fs::create_directories(folder);
  const fs::path file = folder / "libWidget.so";
  std::ofstream(file) << "a library";
  chmod(file.c_str(), mode);
  return file;
}

void set_mode(const fs::path& folder, mode_t mode) { ASSERT_EQ(chmod(folder.c_str(), mode), 0) << folder; }

// A folder of the test's that the checking user may pass through and read.
fs::path open_temp_folder(const std::string& name) {
  set_mode(korva::testing::isolate(), 0711);
  const fs::path folder = korva::testing::make_temp_folder(name);
  set_mode(folder, 0755);
  return folder;
}

// Gives everything below `root` to the checking user, as if that user had made it.
void give_to_checking_user(const fs::path& root) {
  own(root, checking_user());
  for (const auto& entry : fs::recursive_directory_iterator(root)) own(entry.path(), checking_user());
}

// A library placed as each case says, and what the check says of it when run as
// an ordinary user who owns the case's files: nothing, or a refusal that
// contains `says` and names the library.
TEST(LibraryTrust, RefusesWhatAnotherUserCouldHaveMadeOrReplace) {
  const fs::path root = open_temp_folder("trust");
  struct Case {
    const char* what;
    fs::path (*place)(const fs::path& root);
    const char* says;  // nullptr: may be loaded
  };
  const Case cases[] = {
      {"a library only its owner may write", [](const fs::path& r) { return make_library(r / "ok"); }, nullptr},
      {"a relative path", [](const fs::path&) { return fs::path("libWidget.so"); }, "absolute path"},
      {"a relative path with a folder", [](const fs::path&) { return fs::path("lib/libWidget.so"); }, "absolute path"},
      {"a library the group may write", [](const fs::path& r) { return make_library(r / "g", 0775); },
       "may be written by other users"},
      {"a library anyone may write", [](const fs::path& r) { return make_library(r / "o", 0757); },
       "may be written by other users"},
      {"a library in a folder anyone may write",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "open");
         chmod((r / "open").c_str(), 0777);
         return lib;
       },
       "may be written by any user"},
      {"a library in a setgid folder its group may write (drwxrwsr-x)",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "lab");
         chmod((r / "lab").c_str(), 02775);
         return lib;
       },
       "may be written by its group, who could put another file in its place"},
      {"a library in a shared folder with the sticky bit: anyone may add a file beside it",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "sticky");
         chmod((r / "sticky").c_str(), 01777);
         return lib;
       },
       "may be written by any user"},
      {"a library below a folder anyone may write",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "open2" / "deep");
         chmod((r / "open2").c_str(), 0777);
         return lib;
       },
       "open2 may be written by any user, who could replace the folders below it"},
      {"a library below a folder its group may write",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "group2" / "deep");
         chmod((r / "group2").c_str(), 0775);
         return lib;
       },
       "group2 may be written by its group"},
      {"a library in a private folder below a sticky shared one (a build tree under /tmp)",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "tmp" / "build");
         chmod((r / "tmp").c_str(), 01777);
         return lib;
       },
       nullptr},
      {"a link in a safe folder to a library in an open one",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "open3");
         chmod((r / "open3").c_str(), 0777);
         fs::create_directories(r / "safe");
         fs::create_symlink(lib, r / "safe" / "libWidget.so");
         return r / "safe" / "libWidget.so";
       },
       "open3"},
      {"a library replaced by another file between its open and its check",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "replaced");
         fs::copy_file(lib, r / "replaced" / "libWidget.so.copy");
         std::snprintf(g_replaced_at_stat, sizeof g_replaced_at_stat, "%s", fs::canonical(lib).c_str());
         return lib;
       },
       "was replaced while it was being checked"},
      {"a folder, not a file",
       [](const fs::path& r) {
         fs::create_directories(r / "dir" / "libWidget.so");
         return r / "dir" / "libWidget.so";
       },
       "not a regular file"},
      {"a named pipe, which must not hang the check",
       [](const fs::path& r) {
         fs::create_directories(r / "fifo");
         mkfifo((r / "fifo" / "libWidget.so").c_str(), 0600);
         return r / "fifo" / "libWidget.so";
       },
       "not a regular file"},
      {"a library that is not there", [](const fs::path& r) { return r / "none" / "libWidget.so"; },
       "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path library = c.place(root);
    give_to_checking_user(root);
    own(root, 0);
    const auto problem = korva::testing::as_unprivileged_user([&] { return ka::library_trust_problem(library); });
    ASSERT_TRUE(problem.has_value());
    if (c.says == nullptr) {
      EXPECT_EQ(*problem, "");
    } else {
      EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
      EXPECT_NE(problem->find(library.string()), std::string::npos) << *problem;
    }
  }
}

// Only root can give a file away: the library and its folder owned by a third user.
TEST(LibraryTrust, RefusesALibraryOrFolderOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file another user's";
  const fs::path root = open_temp_folder("trust-owner");
  const fs::path theirs = make_library(root / "theirs");
  const fs::path in_theirs = make_library(root / "their-folder");
  give_to_checking_user(root);
  own(root, 0);
  own(theirs, kOtherUser);
  own(root / "their-folder", kOtherUser);
  for (const auto& [library, says] : {std::pair{theirs, "belongs to another user (uid 65533)"},
                                      std::pair{in_theirs, "their-folder belongs to another user (uid 65533)"}}) {
    const auto problem = korva::testing::as_unprivileged_user([&] { return ka::library_trust_problem(library); });
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(says), std::string::npos) << *problem;
  }
}

// Whose library a load in a child process ran: "ours", "theirs" or the refusal.
std::string load_in_child(const fs::path& library) {
  return korva::testing::in_child_process([&] {
    std::string error;
    void* handle = ka::load_trusted_library(library, error);
    if (handle == nullptr) return "refused: " + error;
    auto* owner = reinterpret_cast<const char* (*)()>(dlsym(handle, "probe_owner"));
    return std::string(owner != nullptr ? owner() : "no probe_owner");
  });
}

// The user's library and another's, as a folder of the user's holds them while
// the other swaps the two names: the stranger's is refused by its mode (a group
// may write it) and, under root, by its owner.
struct SwapFolder {
  fs::path library, stranger;
  explicit SwapFolder(const std::string& name) {
    const fs::path folder = korva::testing::make_temp_folder(name);
    library = folder / "libProbe.so";
    stranger = folder / "libProbe.so.theirs";
    fs::copy_file(KORVA_PROBE_OURS, library);
    fs::copy_file(KORVA_PROBE_THEIRS, stranger);
    chmod(library.c_str(), 0755);
    chmod(stranger.c_str(), 0775);
    own(stranger, kOtherUser);
  }
};

TEST(LibraryTrust, LoadsWhatWasCheckedAndRefusesTheStrangersLibrary) {
  const SwapFolder folder("trust-load");
  EXPECT_EQ(load_in_child(folder.library), "ours");
  const std::string refused = load_in_child(folder.stranger);
  EXPECT_NE(refused.find("refused: refused to load " + folder.stranger.string()), std::string::npos) << refused;
}

// Another process swaps the user's library and a stranger's in a loop
// (renameat2 RENAME_EXCHANGE) while the library is loaded again and again: a
// check of the name followed by a load of the name loads the stranger's in about
// a quarter of the runs; a load of the descriptor that was checked, never.
TEST(LibraryTrust, ASwapBetweenTheCheckAndTheLoadNeverLoadsTheStrangersLibrary) {
  const SwapFolder folder("trust-race");
  const pid_t swapper = fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    for (;;) renameat2(AT_FDCWD, folder.library.c_str(), AT_FDCWD, folder.stranger.c_str(), RENAME_EXCHANGE);
  }
  constexpr int kRuns = 200;
  int ours = 0, theirs = 0, refused = 0;
  std::string other;
  for (int run = 0; run < kRuns; ++run) {
    const std::string said = load_in_child(folder.library);
    if (said == "ours") {
      ++ours;
    } else if (said == "theirs") {
      ++theirs;
    } else if (said.rfind("refused: ", 0) == 0) {
      ++refused;
    } else {
      other = said;
    }
  }
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  EXPECT_EQ(theirs, 0) << "of " << kRuns << " runs";
  EXPECT_EQ(other, "");
  // The race was real: the name led to each file in some of the runs.
  EXPECT_GT(ours, 0);
  EXPECT_GT(refused, 0);
  std::printf("%d runs: %d loaded the user's library, %d refused the stranger's, %d loaded it\n", kRuns, ours,
              refused, theirs);
}

}  // namespace
