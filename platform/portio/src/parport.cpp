#include "parport.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace korva::portio {

namespace {

namespace fs = std::filesystem;

const char kVirtualBoardHint[] = "or run the program on the virtual board: korvasim run -- PROGRAM";

const char* register_name(Register reg) {
  switch (reg) {
    case Register::Data: return "data";
    case Register::Status: return "status";
    case Register::Control: return "control";
  }
  return "?";
}

// The register that `address` names on the port whose base is `base`: data, status
// and control at base, base + 1 and base + 2; none for any other address.
std::optional<Register> register_at(std::uint16_t address, std::uint16_t base) {
  if (address < base || address - base > 2) return std::nullopt;
  return static_cast<Register>(address - base);
}

// "parport3" -> 3; anything else -> -1.
int port_number(const std::string& name) {
  static const std::string prefix = "parport";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int n = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 9999) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// base-addr holds the base and the high base in decimal ("888\t1912"); the first is
// ours. Read as at most one short line of a regular file, not followed through a
// link, and opened without waiting (a pipe put in its place does not block).
bool read_base(const fs::path& file, std::uint16_t& base) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  char text[32] = {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const ssize_t length = regular ? ::read(fd, text, sizeof text - 1) : -1;
  ::close(fd);
  if (length <= 0) return false;
  std::size_t i = 0;
  while (i < static_cast<std::size_t>(length) && (text[i] == ' ' || text[i] == '\t')) ++i;
  unsigned long value = 0;
  std::size_t digits = 0;
  for (; i < static_cast<std::size_t>(length) && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    value = value * 10 + static_cast<unsigned long>(text[i] - '0');
    if (value > 0xFFFF) return false;
  }
  // The number ends at a blank, a tab, a line end, or the end of a short file.
  const bool whole_file = static_cast<std::size_t>(length) < sizeof text - 1;
  const bool ends = i < static_cast<std::size_t>(length)
                        ? text[i] == ' ' || text[i] == '\t' || text[i] == '\n'
                        : whole_file;
  if (digits == 0 || !ends) return false;
  base = static_cast<std::uint16_t>(value);
  return true;
}

std::string device_path(const Roots& roots, int number) {
  return roots.dev + "/parport" + std::to_string(number);
}

[[noreturn]] void fail_open(int error, const std::string& path, std::uint16_t address) {
  const std::string where = hex_address(address);
  switch (error) {
    case ENOENT:
      throw PortError("no parallel port at I/O address " + where + ": " + path +
                      " does not exist (load the ppdev kernel module: modprobe ppdev)");
    case EACCES:
    case EPERM:
      throw PortError("cannot use the parallel port at I/O address " + where +
                      ": permission denied on " + path +
                      " (add your user to group lp, then log in again)");
    default:
      throw PortError("cannot use the parallel port at I/O address " + where + ": " + path +
                      ": " + std::strerror(error) + " (check that the port is present and enabled)");
  }
}

[[noreturn]] void fail_claim(int error, const std::string& path, std::uint16_t address) {
  const std::string where = hex_address(address);
  switch (error) {
    case EBUSY:
    case ENXIO:
      // ppdev refuses an exclusive claim while any other driver or program has the
      // port registered, and refuses everyone else while we hold it.
      throw PortError("the parallel port at I/O address " + where + " is in use: " + path +
                      " is held by another program or driver (close the other program, "
                      "or unload the printer driver: modprobe -r lp)");
    case ENOTTY:
    case EINVAL:
      throw PortError("cannot use the parallel port at I/O address " + where + ": " + path +
                      " is not a parallel port device (it must be the ppdev node of the port)");
    default:
      throw PortError("cannot claim the parallel port at I/O address " + where + ": " + path +
                      ": " + std::strerror(error) + " (check that the port is present and enabled)");
  }
}

}  // namespace

std::string hex_address(std::uint16_t address) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(address));
  return text;
}

std::vector<PortEntry> list_ports(const Roots& roots) {
  std::vector<PortEntry> ports;
  std::error_code ec;
  for (fs::directory_iterator it(roots.proc, ec), end; !ec && it != end; it.increment(ec)) {
    const int number = port_number(it->path().filename().string());
    PortEntry entry;
    if (number >= 0 && read_base(it->path() / "base-addr", entry.base)) {
      entry.number = number;
      ports.push_back(entry);
    }
  }
  std::sort(ports.begin(), ports.end(),
            [](const PortEntry& a, const PortEntry& b) { return a.number < b.number; });
  return ports;
}

Location locate(std::uint16_t address, const Roots& roots) {
  const std::vector<PortEntry> ports = list_ports(roots);
  for (const PortEntry& port : ports) {
    if (const std::optional<Register> reg = register_at(address, port.base))
      return Location{port, *reg, device_path(roots, port.number)};
  }
  const std::string where = hex_address(address);
  if (ports.empty()) {
    throw PortError("no parallel port at I/O address " + where + ": the system lists no parallel ports in " +
                    roots.proc + " (load the parport_pc and ppdev kernel modules, " +
                    kVirtualBoardHint + ")");
  }
  std::string listed;
  for (const PortEntry& port : ports) {
    if (!listed.empty()) listed += ", ";
    listed += hex_address(port.base) + " (" + device_path(roots, port.number) + ")";
  }
  throw PortError("no parallel port at I/O address " + where + ": the parallel ports here are at " +
                  listed + " (use one of these base addresses, " + kVirtualBoardHint + ")");
}

Device Device::claim(const std::string& path, std::uint16_t address) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fail_open(errno, path, address);
  Device device(fd, path);
  if (::ioctl(fd, PPEXCL) != 0) fail_claim(errno, path, address);
  if (::ioctl(fd, PPCLAIM) != 0) fail_claim(errno, path, address);
  return device;
}

Device::Device(Device&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

// Closing the device node releases the claim.
Device::~Device() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint8_t Device::read(Register reg, std::uint16_t address) {
  unsigned char value = 0;
  const unsigned long request = reg == Register::Data     ? PPRDATA
                                : reg == Register::Status ? PPRSTATUS
                                                          : PPRCONTROL;
  if (::ioctl(fd_, request, &value) != 0) {
    const int error = errno;
    throw PortError(std::string("cannot read the ") + register_name(reg) + " register at I/O address " +
                    hex_address(address) + " (" + path_ + "): " + std::strerror(error) +
                    " (check that the port is still present)");
  }
  return value;
}

void Device::write(Register reg, std::uint8_t value, std::uint16_t address) {
  if (reg == Register::Status) return;
  unsigned char byte = value;
  const unsigned long request = reg == Register::Data ? PPWDATA : PPWCONTROL;
  if (::ioctl(fd_, request, &byte) != 0) {
    const int error = errno;
    throw PortError(std::string("cannot write the ") + register_name(reg) + " register at I/O address " +
                    hex_address(address) + " (" + path_ + "): " + std::strerror(error) +
                    " (check that the port is still present)");
  }
}

PortService::Open& PortService::port_for(std::uint16_t address, Register& reg) {
  for (auto& [number, open] : open_) {
    if (const std::optional<Register> at = register_at(address, open.base)) {
      reg = *at;
      return open;
    }
  }
  const Location where = locate(address, service_roots());
  reg = where.reg;
  Device device = Device::claim(where.device, address);
  return open_.emplace(where.port.number, Open{where.port.base, std::move(device)}).first->second;
}

std::uint8_t PortService::in(std::uint16_t address) {
  Register reg;
  return port_for(address, reg).device.read(reg, address);
}

void PortService::out(std::uint16_t address, std::uint8_t value) {
  Register reg;
  port_for(address, reg).device.write(reg, value, address);
}

}  // namespace korva::portio
