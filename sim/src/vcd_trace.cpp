#include "korva/sim/vcd_trace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "korva/sim/names.h"

namespace korva::sim {
namespace {
// Identifier codes of the two signals in the dump.
constexpr char kScl = '!';
constexpr char kSda = '"';

[[noreturn]] void cannot_write(const std::string& path) {
  throw std::system_error(errno, std::generic_category(), "cannot write the bus trace " + path);
}

std::FILE* stream_of(int fd, const std::string& path) {
  std::FILE* file = fdopen(fd, "w");
  if (!file) {
    const int error = errno;
    close(fd);
    errno = error;
    cannot_write(path);
  }
  return file;
}

std::FILE* open_truncated(const std::string& path) {
  const int fd = open_trace_file(path);
  if (ftruncate(fd, 0) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    cannot_write(path);
  }
  return stream_of(fd, path);
}
}  // namespace

TraceRefused::TraceRefused(int code, std::string message)
    : std::system_error(code, std::generic_category()), message_(std::move(message)) {}

int open_trace_file(const std::string& path) {
  // O_NONBLOCK: a pipe with no reader must not hold the program up before it is refused.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // ELOOP, or EACCES where the kernel itself refuses another user's link in a
    // sticky folder.
    const int error = errno;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      throw TraceRefused(ELOOP, "the bus trace " + path +
                                  " is a symbolic link, and a trace is never written through one (another user "
                                  "may have left it in a shared folder): remove the link or name another file");
    }
    errno = error == ENXIO || error == EISDIR ? EINVAL : error;  // a pipe without a reader, a folder
    if (errno != EINVAL) cannot_write(path);
  }
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    throw TraceRefused(EINVAL, "the bus trace " + path +
                                " is not a regular file (a folder, a device or a pipe): name a new file or an "
                                "ordinary one");
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

VcdTrace::VcdTrace(const std::string& path, std::uint16_t port, BusLines now)
    : VcdTrace(open_truncated(path), port, now) {}

VcdTrace::VcdTrace(std::FILE* file, std::uint16_t port, BusLines now) : file_(file), last_(now) {
  std::fprintf(file_,
               "$version korvasim $end\n"
               "$comment Korvalab I2C bus on the parallel port at %s; one time step per port access $end\n"
               "$timescale 1 us $end\n"
               "$scope module korvalab $end\n"
               "$var wire 1 %c SCL $end\n"
               "$var wire 1 %c SDA $end\n"
               "$upscope $end\n"
               "$enddefinitions $end\n"
               "#0\n"
               "$dumpvars\n%d%c\n%d%c\n$end\n",
               port_hex(port).c_str(), kScl, kSda, now.scl ? 1 : 0, kScl, now.sda ? 1 : 0, kSda);
  flush_checked();
}

std::unique_ptr<VcdTrace> VcdTrace::claim(const std::string& path, std::uint16_t port, BusLines now) {
  const int fd = open_trace_file(path);
  // The lock is held as long as the file stays open; the header written at once
  // under it tells every later program that the trace is taken.
  struct stat st {};
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &st) != 0 || st.st_size != 0) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<VcdTrace>(new VcdTrace(stream_of(fd, path), port, now));
}

VcdTrace::~VcdTrace() { finish(); }

int VcdTrace::finish() {
  if (!file_) return error_;
  // One more step, so that the lines the last access left are shown for a sample.
  if (error_ == 0) stamp(time_ + 1);
  flush_checked();
  // A file system may tell only at close that it could not keep the data.
  errno = 0;
  if (std::fclose(file_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
  file_ = nullptr;
  return error_;
}

void VcdTrace::flush_checked() {
  if (error_ != 0 || !file_) return;
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
}

void VcdTrace::record(BusLines after) {
  if (error_ != 0) return;
  ++time_;
  if (after.scl == last_.scl && after.sda == last_.sda) return;
  stamp(time_);
  if (after.scl != last_.scl) std::fprintf(file_, "%d%c\n", after.scl ? 1 : 0, kScl);
  if (after.sda != last_.sda) std::fprintf(file_, "%d%c\n", after.sda ? 1 : 0, kSda);
  // SDA moving while SCL stays high: a start or a stop condition. The step after
  // it goes out with it, so that a reader that ends at the file's last step (a
  // decoder needs a sample past the edge) sees the condition even when nothing
  // more follows.
  const bool condition = after.scl && last_.scl && after.sda != last_.sda;
  last_ = after;
  if (condition) {
    stamp(time_ + 1);
    flush_checked();
  }
}

void VcdTrace::stamp(std::uint64_t time) {
  if (time == stamped_) return;
  std::fprintf(file_, "#%llu\n", static_cast<unsigned long long>(time));
  stamped_ = time;
}

void VcdTrace::flush() { flush_checked(); }

}  // namespace korva::sim
