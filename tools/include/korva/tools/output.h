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
// for as long as the tool runs; raises OutputError at the first failure. A line
// goes out whole or not at all: one past the file-size limit (ulimit -f) is not
// begun, and the part of one that a full disk cut short is taken back from a
// regular file, so that what was written ends at a line's end. A signal caught
// while the write waits (a slow reader of a pipe) does not end it.
void write_now(std::string_view text);

// Makes a write past the file-size limit (ulimit -f) fail with EFBIG ("File too
// large"), as a write to a full disk fails, instead of ending the process with
// SIGXFSZ: the program then says what happened and keeps what it had. Every
// program and tool calls it first; the programs they start inherit it.
void fail_writes_past_the_file_size_limit();

// Flushes and closes standard output when a command has done: `status` when
// everything written reached it, else 1 after "TOOL: cannot write to standard
// output: REASON" on standard error. A standard output closed before the tool
// started is no error when nothing was written to it.
int finish_output(const char* tool, int status);

}  // namespace korva::tools
