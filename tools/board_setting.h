// The board the lab programs open on, as korvalab chooses it: a command-line
// option, else the user's setting file, else the lab's, else the virtual board.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korva::tools {

enum class BoardKind { Virtual, Hardware, I2c };

struct Board {
  BoardKind kind = BoardKind::Virtual;
  std::string device;  // I2c: the adapter's device node
};

// A setting file that names no board korvalab knows; what() names the file, the
// value and the settings there are.
struct BadSetting : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The board a setting file's text names (`file` for the messages): one line of
// "virtual", "hardware" or "i2c DEVICE", with blank lines and "#" comment lines
// around it. Raises BadSetting otherwise.
Board parse_board_setting(std::string_view text, const std::filesystem::path& file);

struct BoardChoice {
  Board board;
  std::string source;  // what chose it: an option, a file, or the default
};

// The user's setting file ($XDG_CONFIG_HOME/korvalab/board), then the lab's
// (korvalab/board in each folder of $XDG_CONFIG_DIRS, then /etc/korvalab/board):
// the first that exists chooses, unless `forced` (an option) does.
BoardChoice choose_board(std::optional<Board> forced);

// "virtual", "hardware", "i2c /dev/i2c-1".
std::string board_text(const Board& board);

}  // namespace korva::tools
