// The ppdev backend of the port-I/O service: which parallel port owns an I/O
// address, and the claimed device that reads and writes its registers.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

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

// The port and register that an I/O address names.
struct Location {
  PortEntry port;
  Register reg = Register::Data;
  std::string device;  // roots.dev + "/parportN"
};

// Throws PortError when no listed port owns the address.
Location locate(std::uint16_t address, const Roots& roots);

// "0x378"
std::string hex_address(std::uint16_t address);

// An open ppdev device, claimed exclusively for as long as the object lives.
class Device {
 public:
  // Opens the device node and claims the port (PPEXCL, then PPCLAIM). `address`
  // is the I/O address the caller asked for, named in every error.
  static Device claim(const std::string& path, std::uint16_t address);

  Device(Device&& other) noexcept;
  Device& operator=(Device&&) = delete;
  Device(const Device&) = delete;
  ~Device();

  std::uint8_t read(Register reg, std::uint16_t address);
  // A write to the status register is ignored, as the hardware ignores it.
  void write(Register reg, std::uint8_t value, std::uint16_t address);

 private:
  Device(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

// The service behind PortOut/PortIn: finds the port of each address, claims it on
// first use and keeps it claimed.
class PortService {
 public:
  std::uint8_t in(std::uint16_t address);
  void out(std::uint16_t address, std::uint8_t value);

 private:
  struct Open {
    std::uint16_t base;
    Device device;
  };
  // The claimed port that owns the address, claiming it first if need be.
  Open& port_for(std::uint16_t address, Register& reg);
  std::map<int, Open> open_;  // by port number
};

}  // namespace korva::portio
