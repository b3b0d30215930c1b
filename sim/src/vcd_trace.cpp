#include "korva/sim/vcd_trace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "korva/sim/names.h"

namespace korva::sim {
namespace {
// Identifier codes of the two signals in the dump.
constexpr char kScl = '!';
constexpr char kSda = '"';

[[noreturn]] void cannot_write(const std::string& path) {
  throw std::system_error(errno, std::generic_category(), "cannot write the bus trace " + path);
}

std::FILE* open_truncated(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "we");
  if (!file) cannot_write(path);
  return file;
}
}  // namespace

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
  std::fflush(file_);
}

std::unique_ptr<VcdTrace> VcdTrace::claim(const std::string& path, std::uint16_t port, BusLines now) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) cannot_write(path);
  // The lock is held as long as the file stays open; the header written at once
  // under it tells every later program that the trace is taken.
  struct stat st {};
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &st) != 0 || st.st_size != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "w");
  if (!file) {
    const int error = errno;
    close(fd);
    errno = error;
    cannot_write(path);
  }
  return std::unique_ptr<VcdTrace>(new VcdTrace(file, port, now));
}

VcdTrace::~VcdTrace() {
  if (!file_) return;
  // One more step, so that the lines the last access left are shown for a sample.
  stamp(time_ + 1);
  std::fclose(file_);
}

void VcdTrace::record(BusLines after) {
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
    std::fflush(file_);
  }
}

void VcdTrace::stamp(std::uint64_t time) {
  if (time == stamped_) return;
  std::fprintf(file_, "#%llu\n", static_cast<unsigned long long>(time));
  stamped_ = time;
}

void VcdTrace::flush() { std::fflush(file_); }

}  // namespace korva::sim
