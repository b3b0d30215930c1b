// The ppdev backend of the port-I/O service: which parallel port owns an I/O
// address, and the claimed device that reads and writes its registers.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "korva/buslock/user_bus.h"

namespace korva::portio {

// Every failure of the service: what() names the I/O address, the device and
// what to do about it.
class PortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The three registers of a standard parallel port, by offset from its base.
enum class Register : std::uint8_t { Data = 0, Status = 1, Control = 2 };

// Where the lookup looks: the folder of parportN/base-addr entries and the folder
// of the parportN device nodes.
struct Roots {
  std::string proc = "/proc/sys/dev/parport";
  std::string dev = "/dev";
  std::string ports_file = "/etc/korvalab/ports";  // a lab's own mapping, if any
};

// The folders the service looks in: the system's own in the libio.so that is
// installed; the tests' build of the library gives fake trees instead.
Roots service_roots();

// A parallel port the system lists: parportN and its base I/O address.
struct PortEntry {
  int number = 0;
  std::uint16_t base = 0;
};

// The ports listed under roots.proc, by number. An entry whose base-addr cannot be
// read is left out: it cannot own an address. base-addr is taken only as a small
// regular file (a kernel entry is one short line): a link to a device or a pipe
// never stalls or floods the lookup.
std::vector<PortEntry> list_ports(const Roots& roots);

// The conventional bases of the first, second and third parallel port. The
// programs use these; a port on a card sits elsewhere (0xD010, say), and the
// conventional bases map onto such ports in order when no port sits at them.
inline constexpr std::uint16_t kConventionalBases[] = {0x378, 0x278, 0x3BC};

// A line of the lab's ports file: "0x378 /dev/parport1" fixes where 0x378 goes.
struct PortMapping {
  std::uint16_t base = 0;
  std::string device;
};

// The mappings of the ports file at `path`; none when there is no such file.
// Throws PortError naming the file, the line and the value when a line is not a
// conventional base followed by a device path, and when the file cannot be read
// or may be written by any user.
std::vector<PortMapping> read_ports_file(const std::string& path);

// The port and register that an I/O address names.
struct Location {
  PortEntry port;  // the port the kernel lists (number -1: a device the ports file names)
  std::uint16_t base = 0;  // the base the address is counted from: the one users know
  Register reg = Register::Data;
  std::string device;  // roots.dev + "/parportN", or the ports file's device
  std::string why;     // how the base came to this device, for a listing
  bool from_ports_file = false;
};

// In this order: the ports file's device for a conventional base; the port the
// kernel lists at the address; for a conventional base with no port at it, the
// first (0x378), second (0x278) or third (0x3BC) listed port that no conventional
// base names. Throws PortError when none owns the address.
Location locate(std::uint16_t address, const Roots& roots);

// Where each conventional base goes, a line each ("0x378  /dev/parport1  (...)"),
// or why it goes nowhere.
std::string describe_ports(const Roots& roots);

// "0x378"
std::string hex_address(std::uint16_t address);

// How messages name an address: "for 0x378 (control register 0x37A)" when it is a
// register of the port at `base`.
std::string port_text(std::uint16_t base, std::uint16_t address);

// An open ppdev device, claimed for one operation at a time.
class Device {
 public:
  // Opens the device node. `base` and `address` are the port's base and the
  // I/O address the caller asked for, named in every error.
  static Device open(const std::string& path, std::uint16_t base, std::uint16_t address);

  Device(Device&& other) noexcept;
  Device& operator=(Device&&) = delete;
  Device(const Device&) = delete;
  ~Device();

  // Claims the port (PPCLAIM) for an operation, with `address` the access that
  // needs it; releases it (PPRELEASE) after. The kernel hands a released port
  // to whoever has been waiting longest for it. A claim that another user's
  // program (or a driver) holds is waited for at most the hold limit; then the
  // wait is given up and PortError names who has the port open.
  void claim(std::uint16_t address);
  void release() noexcept;

  std::uint8_t read(Register reg, std::uint16_t address);
  // A write to the status register is ignored, as the hardware ignores it.
  void write(Register reg, std::uint8_t value, std::uint16_t address);

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  Device(int fd, std::string path, std::uint16_t base) : fd_(fd), path_(std::move(path)), base_(base) {}
  int fd_ = -1;
  std::string path_;
  std::uint16_t base_ = 0;
};

// One open port as operations use it: taken at the first access of an
// operation, given up at its end. Taking it is the user's turn on the port
// among the user's programs, then the port's claim, which the kernel keeps
// against everyone else (other users' programs, the printer driver).
class OpenPort {
 public:
  OpenPort(std::uint16_t base, Device device);
  OpenPort(const OpenPort&) = delete;
  OpenPort& operator=(const OpenPort&) = delete;

  std::uint16_t base() const { return base_; }
  Device& device() { return device_; }
  // The address of the access that takes the port next, for the messages.
  void about_to_use(std::uint16_t address) { address_ = address; }

  void take();
  void give() noexcept;

 private:
  std::uint16_t base_;
  std::uint16_t address_ = 0;
  Device device_;
  buslock::UserBus bus_;
};

// The service behind PortOut/PortIn: finds the port of each address, opens it
// on first use and keeps it open; each operation (korva/bus_operation.h) claims
// the ports it uses and releases them at its end, so that any number of
// programs share a port.
class PortService {
 public:
  std::uint8_t in(std::uint16_t address);
  void out(std::uint16_t address, std::uint8_t value);

 private:
  // The open port that owns the address, opening it first if need be.
  OpenPort& port_for(std::uint16_t address, Register& reg);
  std::map<std::string, OpenPort> open_;  // by device
};

// The calling thread's operations over the ports of the service.
void begin_operation();
void end_operation() noexcept;
// When this thread's operation last took a port (korva/bus_operation.h).
std::int64_t bus_taken_ns() noexcept;

}  // namespace korva::portio
