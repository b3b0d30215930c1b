// The end of a missing port's message: how to run the program at hand on the
// virtual board instead, as a command that works where the message is read.
#pragma once

#include <filesystem>
#include <string>

namespace korva::portio {

// For the program `exe`: a lab program (in the lab programs' folder of an
// installation, or labs/NAME/ of a build tree) opens through its tree's
// launcher, `korvalab --virtual NAME` (the launcher named by path when the
// command path finds another or none); korvactl takes --virtual, a Python
// program Board(board="virtual"); any other runs under `korvasim run --`.
// `launcher_from_labs` leads from an installation's lab programs' folder to its
// korvalab.
std::string virtual_board_hint(const std::filesystem::path& exe, const std::filesystem::path& launcher_from_labs);

// The same for this process, with this installation's layout.
std::string virtual_board_hint();

}  // namespace korva::portio
