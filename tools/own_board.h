// A program that creates the board control itself (korvactl, the Python module)
// on the board the lab's setting chooses, with the parts of its own tree: a
// build tree or an installation, found from the program's own folder.
//
// Which board a process drives is which libio.so and which bus driver the
// dynamic loader binds when the control loads the driver; korvalab and
// korvasim run choose them with LD_LIBRARY_PATH before a program starts. A
// program already running chooses the libio.so by loading it itself, by path,
// before its control loads the driver (the driver's libio.so is then the one
// loaded); the I2C build of the driver can only be put first on the loader's
// path, which is read when a process starts.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "board_setting.h"

namespace korva::tools {

// The parts of one tree a board choice takes.
struct Tree {
  std::filesystem::path records;      // the board control's records (share/korvalab)
  std::filesystem::path hardware_io;  // folder of the parallel port's libio.so
  std::filesystem::path virtual_io;   // folder of the virtual board's libio.so
  std::filesystem::path i2c_driver;   // folder of the I2C build of libKorva_i2c.so
  std::filesystem::path launcher;     // korvalab
};

// Where a program's tree is, from the program's (or module's) own folder `dir`:
// `from_build` leads from there to the top of a build tree, `from_install` to
// the installation prefix. The installation is tried first. Nothing when
// neither holds the board control's records and the virtual board.
std::optional<Tree> find_tree(const std::filesystem::path& dir, const std::filesystem::path& from_build,
                              const std::filesystem::path& from_install);

// The environment variable a launcher names its board in (board_text), for the
// programs it starts; set by korvalab, korvasim run and the doors below.
inline constexpr const char* kLauncherBoardVariable = "KORVALAB_BOARD";

// The board of a program that drives it itself: `forced` (an option; `forced_by`
// says what chose it), else the board the launcher that started it chose
// (KORVALAB_BOARD), else the setting (choose_board). Raises BadSetting for a
// launcher's board that is not one.
BoardChoice choose_own_board(std::optional<Board> forced, const std::string& forced_by = "chosen on the command line");

// The loader's path a process needs at its start to drive `board` with `tree`'s
// parts: `tree`'s folder for that board first, then `old` without the tree's
// other board folders.
std::string library_path_for(const Board& board, const Tree& tree, const std::string& old);

// A board this process can no longer be put on: its loader's path puts
// another bus driver first (the I2C build, or not it). what() says so;
// library_path is the LD_LIBRARY_PATH a new process needs (library_path_for).
struct NeedsRestart : std::runtime_error {
  NeedsRestart(const std::string& what, std::string path) : std::runtime_error(what), library_path(std::move(path)) {}
  std::string library_path;
};

// Puts this process on `choice.board` with `tree`'s parts, before it creates a
// board control: the tree's records first (KORVALAB_RECORDS), the board's
// libio.so loaded, and for an I2C board the adapter in KORVA_I2C_DEVICE. Raises
// NeedsRestart when the loader's path puts another driver first, and
// std::runtime_error when the process is on another board already or a part
// is missing. Called again with the same board, it does nothing.
void use_own_board(const BoardChoice& choice, const Tree& tree);

}  // namespace korva::tools
