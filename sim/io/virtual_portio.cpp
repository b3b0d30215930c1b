// libio.so for the virtual board: PortOut and PortIn drive the board of one port
// address, KORVASIM_PORT (default 888), which `korvasim run` sets. An address
// outside that port's three registers is an error, as a missing port is on a PC.
//
// With KORVASIM_TRACE naming a file, the bus lines after every access go into it
// as a VCD trace. `korvasim run --trace` creates the file empty; of all the
// programs it runs (the one it starts, and whatever that starts in turn, all with
// the same environment) the first to touch the port takes the trace, and the
// others leave it alone, so a shell or script around the program does no harm.
// A trace that cannot be written (a full disk) is stopped and reported once: to
// the launcher through the pipe KORVASIM_TRACE_FAILURES names, which then ends
// with a failing status, or else on standard error.
//
// Operations (korva/bus_operation.h): the board's bus is taken at the first
// access of an operation and given up at its end, so that every program's
// operations reach the board whole; an access outside any operation takes the
// bus for itself alone.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "korva/bus_operation.h"
#include "korva/buslock/export_guard.h"
#include "korva/buslock/operations.h"
#include "korva/portio.h"
#include "korva/sim/board.h"
#include "korva/sim/names.h"
#include "korva/sim/vcd_trace.h"

namespace {

using korva::sim::Board;
using korva::sim::BusLines;
using korva::sim::VcdTrace;

std::uint16_t configured_port() {
  const char* text = std::getenv("KORVASIM_PORT");
  if (!text || !*text) return 888;
  if (auto port = korva::sim::parse_port(text)) return *port;
  throw std::invalid_argument(std::string("KORVASIM_PORT=") + text +
                              " is not a port address: give it in decimal (888) or hexadecimal (0x378)");
}

// Says once that the trace at `path` could not be written, and why.
void report_trace_failure(const char* path, int error) {
  const std::string reason = std::strerror(error);
  const char* text = std::getenv("KORVASIM_TRACE_FAILURES");
  int fd = -1;
  struct stat st {};
  if (text && std::from_chars(text, text + std::strlen(text), fd).ec == std::errc() &&
      fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
    (void)!write(fd, reason.data(), reason.size());
    return;
  }
  std::fprintf(stderr, "korvasim: the bus trace %s could not be written (%s): it is incomplete\n", path,
               reason.c_str());
}

struct VirtualPort {
  Board board;
  // The board's bus as operations take it, in turn with the other programs.
  struct Bus {
    Board& board;
    void take() { board.take_bus(); }
    void give() noexcept { board.give_bus(); }
  } bus{board};
  bool traced = false;
  std::unique_ptr<VcdTrace> trace;  // until exit
  bool failure_told = false;
  std::mutex trace_lock;

  // After an access that the trace recorded: a trace that has just failed is told.
  void check_trace() {
    if (failure_told || trace->error() == 0) return;
    failure_told = true;
    report_trace_failure(std::getenv("KORVASIM_TRACE"), trace->error());
  }

  VirtualPort() : board(Board::attach(configured_port())) {
    const char* path = std::getenv("KORVASIM_TRACE");
    if (!path || !*path) return;
    trace = VcdTrace::claim(path, board.port(), board.lines());
    if (!trace) return;
    traced = true;
    std::atexit(end_trace);
  }
  static void end_trace();
};

// Made at the first access and never destroyed, so that a port access from some
// other object's destructor at exit still finds the board. If making it fails,
// the error reaches the caller and the next access tries again.
VirtualPort& virtual_port() {
  static VirtualPort* port = new VirtualPort;
  return *port;
}

// At exit the trace is completed and closed; accesses after that go untraced.
void VirtualPort::end_trace() {
  VirtualPort& p = virtual_port();
  std::lock_guard<std::mutex> hold(p.trace_lock);
  if (!p.trace) return;
  p.trace->finish();
  p.check_trace();
  p.trace.reset();
}

constinit thread_local korva::buslock::ThreadOperations<VirtualPort::Bus> t_operations;

// The bus for one port access: the operation's, or the access's alone.
using BusForAccess = korva::buslock::ThreadOperations<VirtualPort::Bus>::Access;

}  // namespace

extern "C" void korva_bus_begin(void) { t_operations.begin(); }

extern "C" void korva_bus_end(void) { t_operations.end(); }

extern "C" long long korva_bus_taken_ns(void) { return t_operations.taken_ns(); }

namespace {

void port_out(std::uint16_t address, std::uint8_t value) {
  VirtualPort& p = virtual_port();
  const BusForAccess bus(t_operations, p.bus);
  if (!p.traced) {
    p.board.port_out(address, value);
    return;
  }
  std::lock_guard<std::mutex> hold(p.trace_lock);
  BusLines after;
  p.board.port_out(address, value, &after);
  if (!p.trace) return;
  p.trace->record(after);
  p.check_trace();
}

std::uint8_t port_in(std::uint16_t address) {
  VirtualPort& p = virtual_port();
  const BusForAccess bus(t_operations, p.bus);
  if (!p.traced) return p.board.port_in(address);
  std::lock_guard<std::mutex> hold(p.trace_lock);
  BusLines after;
  const std::uint8_t value = p.board.port_in(address, &after);
  if (p.trace) {
    p.trace->record(after);
    p.check_trace();
  }
  return value;
}

}  // namespace

// Their errors reach a caller that catches them (the driver); any other is told
// them on standard error, and a read gives the undriven line.
extern "C" void PortOut(std::uint16_t address, std::uint8_t value) {
  korva::buslock::c_export("libio.so", "PortOut", [&] { port_out(address, value); });
}

extern "C" std::uint8_t PortIn(std::uint16_t address) {
  return korva::buslock::c_export("libio.so", "PortIn", std::uint8_t{0xFF}, [&] { return port_in(address); });
}
