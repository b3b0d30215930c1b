// The command line of the three tools (korvactl, korvasim, korva-regsvr), read
// one way: glibc's getopt_long, so that options may come before or after the
// command, in the forms --name VALUE, --name=VALUE and -x VALUE, and "--" ends
// the options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korva::tools {

// The exit status of a command line a tool cannot follow (EX_USAGE).
inline constexpr int kExitUsage = 64;

// A command line a tool cannot follow; the tool says the message, how to get
// help, and ends with kExitUsage.
struct UsageError {
  std::string message;
};

[[noreturn]] inline void usage_error(const std::string& message) { throw UsageError{message}; }

struct OptionSpec {
  const char* name;  // the long name, without "--"
  char short_name;   // '\0' for none
  bool takes_value;
};

struct CommandLine {
  struct Given {
    std::string name;  // the long name
    std::string value;
  };
  std::vector<Given> options;              // in the order given
  std::vector<std::string> words;          // the other words before "--", in order
  bool dashdash = false;                   // whether "--" came
  std::vector<std::string> after_dashdash;  // every word after the first "--", as it is

  bool has(const char* name) const;
};

// Reads argv against `options`. Raises UsageError for an option that is not in
// the table (naming it) and for a missing value. A word that begins with '-' is
// taken for an option, except a negative number ("-1", "-0.5"), which is a
// word or a value; after "--" nothing is.
CommandLine parse_command_line(int argc, char** argv, std::span<const OptionSpec> options);

// A decimal number as a user types one on a command line: an optional '-',
// digits with an optional point, an optional exponent ("2.5", "-0.5", "1e3",
// ".5"), in any locale; nothing else: no spaces, no '+', no hexadecimal
// ("0x10" is not 16), no "inf" or "nan", nothing out of a double's range.
std::optional<double> decimal_number(std::string_view text);

}  // namespace korva::tools
