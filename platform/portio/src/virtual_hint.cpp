#include "virtual_hint.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace korva::portio {

namespace {

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// `program` as a shell finds it: its bare name when the command path leads to
// this very file, else its path.
std::string as_typed(const fs::path& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const fs::path found = fs::path(dir) / program.filename();
    if (!is_file(found)) continue;
    std::error_code ec;
    return fs::equivalent(found, program, ec) ? program.filename().string() : program.string();
  }
  return program.string();
}

}  // namespace

std::string virtual_board_hint(const fs::path& exe, const fs::path& launcher_from_labs) {
  const fs::path dir = exe.parent_path();
  const std::string name = exe.filename().string();
  const fs::path installed = (dir / launcher_from_labs).lexically_normal();
  const fs::path built = (dir / "../../tools/korvalab").lexically_normal();
  if (dir.filename() == "labs" && is_file(installed))
    return "or open it on the virtual board: " + as_typed(installed) + " --virtual " + name;
  if (dir.parent_path().filename() == "labs" && dir.filename() == name && is_file(built))
    return "or open it on the virtual board: " + as_typed(built) + " --virtual " + name;
  if (name == "korvactl") return "or use the virtual board: korvactl --virtual COMMAND";
  if (name.rfind("python", 0) == 0) return "or use the virtual board: korvalab.Board(board=\"virtual\")";
  return "or run the program on the virtual board: korvasim run -- " + as_typed(exe);
}

std::string virtual_board_hint() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return virtual_board_hint(ec ? fs::path("PROGRAM") : exe, KORVA_LAUNCHER_FROM_LABS);
}

}  // namespace korva::portio
