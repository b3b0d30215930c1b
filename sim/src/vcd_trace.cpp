#include "korva/sim/vcd_trace.h"

#include <cerrno>
#include <system_error>

#include "korva/sim/names.h"

namespace korva::sim {
namespace {
// Identifier codes of the two signals in the dump.
constexpr char kScl = '!';
constexpr char kSda = '"';
}  // namespace

VcdTrace::VcdTrace(const std::string& path, std::uint16_t port, BusLines now) : last_(now) {
  file_ = std::fopen(path.c_str(), "we");
  if (!file_) {
    throw std::system_error(errno, std::generic_category(), "cannot write the bus trace " + path);
  }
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
}

VcdTrace::~VcdTrace() {
  if (!file_) return;
  // One more step, so that the lines the last access left are shown for a sample.
  std::fprintf(file_, "#%llu\n", static_cast<unsigned long long>(time_ + 1));
  std::fclose(file_);
}

void VcdTrace::record(BusLines after) {
  ++time_;
  if (after.scl == last_.scl && after.sda == last_.sda) return;
  std::fprintf(file_, "#%llu\n", static_cast<unsigned long long>(time_));
  if (after.scl != last_.scl) std::fprintf(file_, "%d%c\n", after.scl ? 1 : 0, kScl);
  if (after.sda != last_.sda) std::fprintf(file_, "%d%c\n", after.sda ? 1 : 0, kSda);
  last_ = after;
}

void VcdTrace::flush() { std::fflush(file_); }

}  // namespace korva::sim
