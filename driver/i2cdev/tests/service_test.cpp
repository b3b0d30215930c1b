// The real adapter service and the driver's messages for what it answers,
// against device nodes made for the test: files, folders, links and nodes that
// are no I2C adapter, a node of i2c-dev with no adapter behind it, and a node
// that an unprivileged user may not open.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "adapter.h"
#include "korva/testing/unprivileged.h"

namespace korva::i2cdev {
namespace {

namespace fs = std::filesystem;

constexpr Base kPort = 0x378;

// A folder of the test's own that every user may enter.
class Nodes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korva-i2cdev-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::permissions(root_, fs::perms(0755));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string file(const std::string& name, fs::perms perms = fs::perms(0644)) {
    const fs::path path = root_ / name;
    std::ofstream{path};
    fs::permissions(path, perms);
    return path.string();
  }
  fs::path root_;
};

std::string OpenError(const std::string& path) {
  try {
    open_adapter(path, kPort);
  } catch (const AdapterError& error) {
    return error.what();
  }
  return "(no error)";
}

std::string NotAnAdapter(const std::string& path) {
  return "cannot use the I2C adapter for the board at 0x378: " + path +
         " is not an I2C adapter (name an adapter's node /dev/i2c-N; i2cdetect -l lists the adapters)";
}

TEST_F(Nodes, WhatIsNoAdapterIsNamedAsSuch) {
  const std::string link = (root_ / "i2c-link").string();
  fs::create_symlink("/dev/null", link);
  const std::string missing = (root_ / "i2c-9").string();
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {missing, "no I2C adapter for the board at 0x378: " + missing +
                    " does not exist (load the i2c-dev kernel module: modprobe i2c-dev; i2cdetect -l lists the "
                    "adapters)"},
      {file("i2c-1"), NotAnAdapter(root_ / "i2c-1")},
      {"/dev/null", NotAnAdapter("/dev/null")},  // a character device of another driver, never opened
      {root_.string(), NotAnAdapter(root_.string())},
      {link, "cannot use the I2C adapter for the board at 0x378: " + link +
                 " is a symbolic link (name the adapter's own node, e.g. /dev/i2c-1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenError(c.path), c.message);
}

// A node of i2c-dev (major 89) whose adapter number no adapter has.
TEST_F(Nodes, ANodeWithNoAdapterBehindItSaysSo) {
  const std::string node = (root_ / "i2c-250").string();
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(89, 250)) != 0) GTEST_SKIP() << "this system lets no test make device nodes";
  struct statvfs fs_info {};
  ASSERT_EQ(statvfs(node.c_str(), &fs_info), 0);
  if (fs_info.f_flag & ST_NODEV) GTEST_SKIP() << "the temporary folder is mounted nodev: no node there opens";
  EXPECT_EQ(OpenError(node), "no I2C adapter for the board at 0x378: " + node +
                                 " has no adapter behind it (plug the adapter in or load its kernel module; "
                                 "i2cdetect -l lists the adapters)");
}

// As a user outside group i2c would (a child as user nobody when run as root).
TEST_F(Nodes, PermissionDeniedSaysToJoinGroupI2c) {
  const std::string node = file("i2c-1", fs::perms::none);
  const auto message = korva::testing::as_unprivileged_user([&] { return OpenError(node); });
  if (!message) GTEST_SKIP() << "this system does not let root become user nobody";
  EXPECT_EQ(*message, "cannot use the I2C adapter for the board at 0x378: permission denied on " + node +
                          " (add your user to group i2c, then log in again)");
}

}  // namespace
}  // namespace korva::i2cdev
