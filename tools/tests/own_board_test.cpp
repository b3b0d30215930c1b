// korvactl of the build tree chooses its board as the launcher does (an option,
// a launcher's board, the user's setting, the lab's, the virtual board) and uses
// its own tree's board control, whatever the user registered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "korva/testing/environment.h"
#include "run_program.h"

namespace fs = std::filesystem;
using korva::testing::run_program;

namespace {

const fs::path kKorvactl = KORVA_KORVACTL_IN_TREE;
const fs::path kKorvasim = KORVA_KORVASIM;

void write_setting(const fs::path& file, const std::optional<std::string>& text) {
  std::error_code ec;
  fs::remove(file, ec);
  if (!text) return;
  fs::create_directories(file.parent_path());
  std::ofstream(file) << *text << "\n";
}

// An environment variable for one case, put back as it was afterwards.
class CaseVariable {
 public:
  CaseVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~CaseVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  CaseVariable(const CaseVariable&) = delete;
  CaseVariable& operator=(const CaseVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(KorvactlBoard, TheSettingAnOptionOrTheLauncherChoosesTheBoard) {
  if (fs::exists("/etc/korvalab/board")) GTEST_SKIP() << "this machine's /etc/korvalab/board chooses the board";
  const fs::path root = korva::testing::isolate();
  // The hardware finds no parallel port here, on any machine.
  fs::create_directories(root / "no-ports");
  setenv("KORVA_PARPORT_PROC", (root / "no-ports").c_str(), 1);
  // The adapter a shell left set is not the one the setting names.
  setenv("KORVA_I2C_DEVICE", "/dev/i2c-1", 1);
  ASSERT_EQ(run_program(kKorvasim, {"set", "light", "77"}).status, 0);
  const std::string virtual_light = "light 77\n";
  const std::string no_port = "korvactl: no parallel port for 0x378";
  // A relative XDG_CONFIG_HOME names a folder of the working one.
  fs::current_path(root);
  struct Case {
    std::optional<std::string> user;  // ~/.config/korvalab/board
    std::optional<std::string> lab;   // korvalab/board of XDG_CONFIG_DIRS
    const char* launcher;             // KORVALAB_BOARD, as korvasim run sets it
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;  // the start of standard error
    const char* config_home = nullptr;  // XDG_CONFIG_HOME when not the test's own (a relative one is ignored)
  } cases[] = {
      {{}, {}, nullptr, {"read", "light"}, 0, virtual_light, ""},
      {"virtual", "hardware", nullptr, {"read", "light"}, 0, virtual_light, ""},
      {{}, "hardware", nullptr, {"read", "light"}, 1, "", no_port},
      {"# the lab's PC\nhardware", {}, nullptr, {"online"}, 1, "", no_port},
      {"hardware", {}, nullptr, {"--virtual", "read", "light"}, 0, virtual_light, ""},
      {{}, {}, nullptr, {"read", "light", "--hardware"}, 1, "", no_port},
      {"hardware", {}, "virtual", {"read", "light"}, 0, virtual_light, ""},
      {{}, {}, "hardware", {"read", "light"}, 1, "", no_port},
      {"i2c /dev/i2c-77", {}, nullptr, {"read", "light"}, 1, "",
       "korvactl: no I2C adapter for the board at 0x378: /dev/i2c-77 does not exist"},
      {"Hardware", {}, nullptr, {"read", "light"}, 64, "",
       "korvactl: " + (root / "config/korvalab/board").string() + ": 'Hardware' is not a board setting"},
      {{}, {}, "i2c", {"read", "light"}, 64, "", "korvactl: KORVALAB_BOARD: 'i2c' names no one adapter"},
      {{}, {}, nullptr, {"--virtual", "--hardware", "read"}, 64, "", "korvactl: --virtual and --hardware: choose one"},
      {"hardware", {}, "", {"read", "light"}, 1, "", no_port},  // an empty launcher's board: the setting's
      {"hardware", {}, nullptr, {"read", "light"}, 0, virtual_light, "", "config"},
  };
  for (const Case& c : cases) {
    write_setting(root / "config/korvalab/board", c.user);
    write_setting(root / "machine-config/korvalab/board", c.lab);
    const CaseVariable launcher("KORVALAB_BOARD", c.launcher);
    const CaseVariable config_home("XDG_CONFIG_HOME",
                                   c.config_home ? c.config_home : (root / "config").c_str());
    std::string name = c.user.value_or("-") + " | " + c.lab.value_or("-") + " | " +
                       (c.launcher ? c.launcher : "-") + " | " + (c.config_home ? c.config_home : "-") + " |";
    for (const auto& a : c.args) name += " " + a;
    const auto o = run_program(kKorvactl, c.args);
    EXPECT_EQ(o.status, c.status) << name << "\n" << o.err;
    EXPECT_EQ(o.out, c.out) << name;
    EXPECT_EQ(o.err.substr(0, c.err.size()), c.err) << name << "\n" << o.err;
  }
}

// The user's registration does not reach korvactl of a tree: a copy of the
// control that finds no driver, registered, leaves the tree's korvactl reading
// the board; a korvactl outside any tree uses it, and cannot be told a board.
TEST(KorvactlBoard, TheTreesControlComesBeforeTheUsersRegistration) {
  if (fs::exists("/etc/korvalab/board")) GTEST_SKIP() << "this machine's /etc/korvalab/board chooses the board";
  const fs::path root = korva::testing::isolate();
  const fs::path folder = korva::testing::make_temp_folder("no-driver");
  fs::copy_file(KORVA_SOLO_CONTROL, folder / "libKorvalab.so");
  korva::testing::register_control(folder / "libKorvalab.so");
  ASSERT_EQ(run_program(kKorvasim, {"set", "light", "31"}).status, 0);

  const auto in_tree = run_program(kKorvactl, {"read", "light"});
  EXPECT_EQ(in_tree.status, 0) << in_tree.err;
  EXPECT_EQ(in_tree.out, "light 31\n");
  const auto version = run_program(kKorvactl, {"--version"});
  EXPECT_NE(version.out.find("(this installation's or build tree's)"), std::string::npos) << version.out;

  const auto outside = run_program(KORVA_KORVACTL, {"read", "light"});
  EXPECT_EQ(outside.status, 1);
  EXPECT_NE(outside.err.find("run-time error 53"), std::string::npos) << outside.err;
  const auto told = run_program(KORVA_KORVACTL, {"--virtual", "read", "light"});
  EXPECT_EQ(told.status, 1);
  EXPECT_EQ(told.err, "korvactl: --virtual needs korvactl's own installation or build tree, and " +
                          fs::weakly_canonical(KORVA_KORVACTL).string() + " is outside any\n");
}

}  // namespace
