// Standard output of the tools (korvactl, korvasim, korva-regsvr): what cannot be
// written there is an error, never a silent loss. A full disk behind `> log.csv`,
// /dev/full, a closed descriptor: the tool says so on standard error and ends
// with status 1.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korva::tools {

// Standard output could not be written; what() says why ("cannot write to
// standard output: No space left on device").
class OutputError : public std::runtime_error {
 public:
  explicit OutputError(int errno_value);
};

// Writes `text` to standard output at once (flushed), for output that goes on
// for as long as the tool runs; raises OutputError at the first failure.
void write_now(std::string_view text);

// Flushes and closes standard output when a command has done: `status` when
// everything written reached it, else 1 after "TOOL: cannot write to standard
// output: REASON" on standard error. A standard output closed before the tool
// started is no error when nothing was written to it.
int finish_output(const char* tool, int status);

}  // namespace korva::tools
