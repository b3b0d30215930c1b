#include "board_setting.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <vector>

#include "korva/automation/small_file.h"

namespace fs = std::filesystem;
namespace ka = korva::automation;

namespace korva::tools {

namespace {

constexpr const char* kChoices = "virtual, hardware or i2c DEVICE (e.g. i2c /dev/i2c-1)";
// A setting is one line; comments around it leave room to spare.
constexpr std::size_t kMaxSettingBytes = 4096;

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// An adapter's node as the I2C driver takes it: an absolute path under /dev of
// plain path characters, with no empty, "." or ".." step.
bool plain_device_path(std::string_view path) {
  if (path.size() > 255 || path.rfind("/dev/", 0) != 0) return false;
  for (const char c : path)
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("/_-.:+").find(c) == std::string_view::npos)
      return false;
  for (const auto& step : fs::path(path).relative_path())
    if (step.empty() || step == "." || step == "..") return false;
  return path.back() != '/';
}

}  // namespace

Board parse_board_setting(std::string_view text, const fs::path& file) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    const auto words = words_of(line);
    if (!words.empty() && words[0][0] != '#') lines.push_back(line);
  }
  const std::string where = file.string() + ": ";
  if (lines.empty()) throw BadSetting(where + "names no board; write one line: " + kChoices);
  if (lines.size() > 1)
    throw BadSetting(where + "names more than one board ('" + ka::printable(lines[0]) + "', '" +
                     ka::printable(lines[1]) + "'); write one line: " + kChoices);
  const auto words = words_of(lines[0]);
  if (words.size() == 1 && words[0] == "virtual") return {BoardKind::Virtual, {}};
  if (words.size() == 1 && words[0] == "hardware") return {BoardKind::Hardware, {}};
  if (words[0] == "i2c") {
    if (words.size() != 2)
      throw BadSetting(where + "'" + ka::printable(lines[0]) +
                       "' names no one adapter; write i2c DEVICE, e.g. i2c /dev/i2c-1");
    if (!plain_device_path(words[1]))
      throw BadSetting(where + "'" + ka::printable(words[1]) +
                       "' is not an I2C adapter's device: give its node under /dev, e.g. i2c /dev/i2c-1 "
                       "(i2cdetect -l lists the adapters)");
    return {BoardKind::I2c, words[1]};
  }
  throw BadSetting(where + "'" + ka::printable(lines[0]) + "' is not a board setting; the settings are " + kChoices);
}

BoardChoice choose_board(std::optional<Board> forced) {
  if (forced) return {*forced, "chosen on the command line"};
  std::vector<fs::path> files;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (config != nullptr && *config == '/')
    files.push_back(fs::path(config) / "korvalab/board");
  else if (home != nullptr && *home == '/')
    files.push_back(fs::path(home) / ".config/korvalab/board");
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::istringstream list(dirs != nullptr && *dirs != '\0' ? dirs : "/etc/xdg");
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty() && dir[0] == '/') files.push_back(fs::path(dir) / "korvalab/board");
  files.emplace_back("/etc/korvalab/board");
  for (const fs::path& file : files) {
    // A link is followed (a setting may be kept elsewhere), but only to a short regular file.
    const auto setting = ka::read_small_file(file, kMaxSettingBytes, ka::SmallFileLinks::Follow);
    if (setting.trouble == ka::SmallFile::Trouble::Missing) continue;
    if (setting.trouble != ka::SmallFile::Trouble::None)
      throw BadSetting("the board setting " + file.string() + " " + setting.problem() + "; write one line: " +
                       kChoices);
    return {parse_board_setting(setting.text, file), "set in " + file.string()};
  }
  return {Board{}, "the default: no board setting in " + files.front().string() + " or " + files.back().string()};
}

std::string board_text(const Board& board) {
  switch (board.kind) {
    case BoardKind::Virtual:
      return "virtual";
    case BoardKind::Hardware:
      return "hardware";
    case BoardKind::I2c:
      return "i2c " + board.device;
  }
  return {};
}

}  // namespace korva::tools
