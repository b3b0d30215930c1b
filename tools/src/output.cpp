#include "korva/tools/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korva::tools {

namespace {

std::string reason(int errno_value) {
  return errno_value != 0 ? std::strerror(errno_value) : "a write failed";
}

}  // namespace

OutputError::OutputError(int errno_value)
    : std::runtime_error("cannot write to standard output: " + reason(errno_value)) {}

void write_now(std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) throw OutputError(errno);
}

int finish_output(const char* tool, int status) {
  errno = 0;
  const bool pending = std::fflush(stdout) != 0 || std::ferror(stdout);
  int error = errno;
  // A file system may report at close what it could not keep (network, FUSE).
  errno = 0;
  const bool closed = std::fclose(stdout) == 0 || (errno == EBADF && !pending);
  if (!pending && !closed) error = errno;
  if (pending || !closed) {
    std::fprintf(stderr, "%s: %s\n", tool, OutputError(error).what());
    return 1;
  }
  return status;
}

}  // namespace korva::tools
