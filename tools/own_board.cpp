#include "own_board.h"

#include <dlfcn.h>

#include <cstdlib>
#include <sstream>
#include <system_error>
#include <vector>

#include "korva/automation/registry.h"

namespace fs = std::filesystem;

namespace korva::tools {

namespace {

constexpr const char* kIoFile = "libio.so";
constexpr const char* kDriverFile = "libKorva_i2c.so";  // the name the control loads

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool same_folder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

std::vector<std::string> path_entries(const std::string& path) {
  std::vector<std::string> entries;
  std::istringstream in(path);
  for (std::string entry; std::getline(in, entry, ':');) entries.push_back(entry);
  return entries;
}

const fs::path& folder_of(const Board& board, const Tree& tree) {
  switch (board.kind) {
    case BoardKind::Hardware:
      return tree.hardware_io;
    case BoardKind::I2c:
      return tree.i2c_driver;
    case BoardKind::Virtual:
      break;
  }
  return tree.virtual_io;
}

// The folder whose bus driver the control's dlopen finds first on the loader's
// path; empty when none on it holds one (the control's own folder then serves).
fs::path driver_on_library_path() {
  const char* path = std::getenv("LD_LIBRARY_PATH");
  for (const std::string& entry : path_entries(path != nullptr ? path : ""))
    if (!entry.empty() && is_file(fs::path(entry) / kDriverFile)) return entry;
  return {};
}

// The file of the libio.so this process has loaded, if any.
std::optional<fs::path> loaded_io() {
  void* handle = dlopen(kIoFile, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return std::nullopt;
  Dl_info info{};
  void* symbol = dlsym(handle, "PortIn");
  const bool found = symbol != nullptr && dladdr(symbol, &info) != 0 && info.dli_fname != nullptr;
  dlclose(handle);
  if (!found) return std::nullopt;
  return fs::path(info.dli_fname);
}

std::string where(const BoardChoice& choice) { return board_text(choice.board) + " (" + choice.source + ")"; }

}  // namespace

std::optional<Tree> find_tree(const fs::path& dir, const fs::path& from_build, const fs::path& from_install) {
  const fs::path installed = dir / from_install;
  if (is_file(installed / KORVA_TREE_VIRTUAL_IO / kIoFile) &&
      fs::exists(installed / KORVA_TREE_RECORDS / "ProgID")) {
    std::error_code ec;
    const fs::path top = fs::weakly_canonical(installed, ec);
    return Tree{top / KORVA_TREE_RECORDS, top / KORVA_TREE_HARDWARE_IO, top / KORVA_TREE_VIRTUAL_IO,
                top / KORVA_TREE_I2C_DRIVER, top / KORVA_TREE_LAUNCHER};
  }
  const fs::path built = dir / from_build;
  if (is_file(built / "sim/io" / kIoFile) && fs::exists(built / "share/korvalab/ProgID")) {
    std::error_code ec;
    const fs::path top = fs::weakly_canonical(built, ec);
    return Tree{top / "share/korvalab", top / "platform/portio", top / "sim/io", top / "driver/i2cdev",
                top / "tools/korvalab"};
  }
  return std::nullopt;
}

BoardChoice choose_own_board(std::optional<Board> forced, const std::string& forced_by) {
  if (forced) return {*forced, forced_by};
  {
    if (const char* text = std::getenv(kLauncherBoardVariable); text != nullptr && *text != '\0')
      return {parse_board_setting(text, kLauncherBoardVariable), "chosen by the launcher that started this program"};
  }
  return choose_board(forced);
}

std::string library_path_for(const Board& board, const Tree& tree, const std::string& old) {
  std::string path = folder_of(board, tree).string();
  for (const std::string& entry : path_entries(old)) {
    if (entry.empty()) continue;
    const fs::path e(entry);
    if (same_folder(e, tree.hardware_io) || same_folder(e, tree.virtual_io) || same_folder(e, tree.i2c_driver))
      continue;
    path += ":" + entry;
  }
  return path;
}

void use_own_board(const BoardChoice& choice, const Tree& tree) {
  const Board& board = choice.board;
  const fs::path driver = driver_on_library_path();
  const bool i2c_first = !driver.empty() && same_folder(driver, tree.i2c_driver);
  if ((board.kind == BoardKind::I2c) != i2c_first) {
    const char* old = std::getenv("LD_LIBRARY_PATH");
    const std::string path = library_path_for(board, tree, old != nullptr ? old : "");
    throw NeedsRestart(board.kind == BoardKind::I2c
                           ? "the board is " + where(choice) +
                                 ", and the I2C build of the bus driver is not first on this program's library path"
                           : "the board is " + where(choice) +
                                 ", and this program's library path puts the I2C build of the bus driver first",
                       path);
  }
  if (board.kind != BoardKind::I2c) {
    const fs::path io = folder_of(board, tree) / kIoFile;
    if (const auto loaded = loaded_io()) {
      std::error_code ec;
      if (!fs::equivalent(*loaded, io, ec))
        throw std::runtime_error("this program drives the board of " + loaded->string() +
                                 " already, and a program stays on the board it started on; the board " +
                                 where(choice) + " needs another program");
    } else if (dlopen(io.c_str(), RTLD_NOW | RTLD_GLOBAL) == nullptr) {
      const char* why = dlerror();
      throw std::runtime_error("cannot load " + io.string() + " for the board " + where(choice) + ": " +
                               (why != nullptr ? why : "unknown error") + "; reinstall Korvalab (or build it)");
    }
  } else {
    setenv("KORVA_I2C_DEVICE", board.device.c_str(), 1);
  }
  setenv(automation::kLauncherRecordsVariable, tree.records.c_str(), 1);
  setenv(kLauncherBoardVariable, board_text(board).c_str(), 1);
}

}  // namespace korva::tools
