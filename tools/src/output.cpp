#include "korva/tools/output.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

// Where the next write to `fd` lands when it is a regular file: its offset, or
// its end when it appends; -1 for anything else (a pipe, a terminal, a device).
off_t regular_file_offset(int fd, bool& appends) {
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  appends = flags >= 0 && (flags & O_APPEND) != 0;
  return appends ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
}

void write_now(std::string_view text) {
  errno = 0;
  if (std::fflush(stdout) != 0) throw OutputError(errno);
  bool appends = false;
  const off_t offset = regular_file_offset(fileno(stdout), appends);
  rlimit limit{};
  if (offset >= 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(offset) + text.size() > limit.rlim_cur)
    throw OutputError(EFBIG);
  // Written past stdio: a signal that a handler took while the write was held
  // (a full pipe) interrupts it with EINTR or cuts it short, and the write goes
  // on with the rest instead of losing it.
  const int fd = fileno(stdout);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n == 0) errno = 0;
      break;
    }
  }
  if (done < text.size()) {
    const int error = errno;
    // Another writer may have appended meanwhile: only a file of our own offset is cut.
    if (offset >= 0 && !appends) (void)!::ftruncate(fileno(stdout), offset);
    throw OutputError(error);
  }
}

void fail_writes_past_the_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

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
