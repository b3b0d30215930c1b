#include "korva/automation/library_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "korva/testing/environment.h"

namespace ka = korva::automation;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534;

fs::path make_library(const fs::path& folder, mode_t mode = 0755) {
  fs::create_directories(folder);
  const fs::path file = folder / "libWidget.so";
  std::ofstream(file) << "a library";
  chmod(file.c_str(), mode);
  return file;
}

// A library placed as each case says, and what the check says of it: nothing,
// or a refusal that contains `says`.
TEST(LibraryTrust, RefusesWhatAnotherUserCouldHaveMadeOrReplace) {
  const fs::path root = korva::testing::make_temp_folder("trust");
  struct Case {
    const char* what;
    fs::path (*place)(const fs::path& root);
    const char* says;  // nullptr: may be loaded
    bool needs_root = false;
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
      {"a library below a folder anyone may write",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "open2" / "deep");
         chmod((r / "open2").c_str(), 0777);
         return lib;
       },
       "may be written by any user"},
      {"a library in a shared folder with the sticky bit",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "sticky");
         chmod((r / "sticky").c_str(), 01777);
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
      {"a folder, not a file",
       [](const fs::path& r) {
         fs::create_directories(r / "dir" / "libWidget.so");
         return r / "dir" / "libWidget.so";
       },
       "not a regular file"},
      {"a library that is not there", [](const fs::path& r) { return r / "none" / "libWidget.so"; },
       "No such file"},
      {"a library owned by another user",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "theirs");
         EXPECT_EQ(chown(lib.c_str(), kOtherUser, kOtherUser), 0);
         return lib;
       },
       "belongs to another user (uid 65534)", true},
      {"a library in a folder owned by another user",
       [](const fs::path& r) {
         const fs::path lib = make_library(r / "theirs2");
         EXPECT_EQ(chown((r / "theirs2").c_str(), kOtherUser, kOtherUser), 0);
         return lib;
       },
       "belongs to another user", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && geteuid() != 0) continue;  // only root can give a file away
    const fs::path library = c.place(root);
    const std::string problem = ka::library_trust_problem(library);
    if (c.says == nullptr) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
      EXPECT_NE(problem.find(library.string()), std::string::npos) << problem;
    }
  }
}

}  // namespace
