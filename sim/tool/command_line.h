// What korvasim's two halves share, the board commands (korvasim.cpp) and the
// launcher (launcher.cpp): the command line as parsed, usage errors, and the
// folder korvasim runs from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "korva/tools/command_line.h"

namespace korvasim {

// A command line korvasim cannot follow: main says the message and how to get
// help, and ends with the tools' usage status (64).
inline constexpr int kUsageError = korva::tools::kExitUsage;
using korva::tools::usage_error;
using korva::tools::UsageError;

// The command line: the options, the command with its arguments, and the program
// to run after "--".
struct Options {
  std::uint16_t port = 888;
  std::optional<std::string> trace;
  bool panel = false;  // run --panel
  std::optional<double> period;
  std::optional<double> amplitude;
  std::optional<double> rc;  // wire --rc
  std::vector<std::string> words;    // the command and its arguments
  std::vector<std::string> program;  // after "--"
  bool dashdash = false;
};

// Parses the command line (options before or after the command; the program
// after "--"); --help and --version print and end the program.
Options parse(int argc, char** argv);

// Usage errors of a command given the wrong number of words, or options that
// belong to 'korvasim wave'.
void expect_words(const Options& o, std::size_t count, const char* form);
void no_wave_options(const Options& o);

// The folder of the korvasim executable, where its companions are looked for.
std::filesystem::path executable_dir();

// korvasim run: the program on the virtual board (launcher.cpp).
int cmd_run(const Options& o);

}  // namespace korvasim
