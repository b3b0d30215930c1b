// The hint at the end of a missing port's message names a command that works for
// the program at hand, where the message is read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "korva/testing/environment.h"
#include "virtual_hint.h"

namespace korva::portio {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "";
}

TEST(VirtualBoardHint, NamesACommandThatWorksForTheProgram) {
  const fs::path root = fs::weakly_canonical(korva::testing::make_temp_folder("hint"));
  // An installation (its launcher four folders above the lab programs) and a build tree.
  const fs::path installed = root / "usr/lib/x86_64-linux-gnu/korvalab/labs/light_meter";
  const fs::path launcher = root / "usr/bin/korvalab";
  const fs::path built = root / "build/labs/light_meter/light_meter";
  const fs::path build_launcher = root / "build/tools/korvalab";
  const fs::path lonely = root / "elsewhere/labs/light_meter";  // no launcher beside it
  for (const fs::path& f : {installed, launcher, built, build_launcher, lonely}) touch(f);
  const fs::path from_labs = "../../../../bin/korvalab";
  // A folder of the command path that holds no korvalab: the machine's own /bin
  // would, where the package is installed.
  const fs::path other_bin = root / "bin";
  fs::create_directories(other_bin);
  const std::string with_path = other_bin.string() + ":" + (root / "usr/bin").string();
  struct Case {
    fs::path exe;
    std::string path;  // PATH
    std::string hint;
  } cases[] = {
      {installed, with_path, "or open it on the virtual board: korvalab --virtual light_meter"},
      {installed, other_bin.string(),
       "or open it on the virtual board: " + launcher.string() + " --virtual light_meter"},
      {built, with_path, "or open it on the virtual board: " + build_launcher.string() + " --virtual light_meter"},
      {lonely, with_path, "or run the program on the virtual board: korvasim run -- " + lonely.string()},
      {root / "usr/bin/korvactl", with_path, "or use the virtual board: korvactl --virtual COMMAND"},
      {"/usr/bin/python3.11", with_path, "or use the virtual board: korvalab.Board(board=\"virtual\")"},
      {root / "usr/bin/korvalab", with_path, "or run the program on the virtual board: korvasim run -- korvalab"},
      {"/opt/lab/scan", with_path, "or run the program on the virtual board: korvasim run -- /opt/lab/scan"},
  };
  for (const Case& c : cases) {
    setenv("PATH", c.path.c_str(), 1);
    EXPECT_EQ(virtual_board_hint(c.exe, from_labs), c.hint) << c.exe << " with PATH " << c.path;
  }
}

}  // namespace
}  // namespace korva::portio
