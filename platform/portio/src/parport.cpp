#include "parport.h"

#include "korva/automation/small_file.h"
#include "korva/buslock/holder.h"
#include "korva/buslock/operations.h"
#include "virtual_hint.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace korva::portio {

using korva::automation::printable;

namespace {

namespace fs = std::filesystem;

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

[[noreturn]] void fail_open(int error, const std::string& path, const std::string& where) {
  switch (error) {
    case ENOENT:
      throw PortError("no parallel port " + where + ": " + path +
                      " does not exist (load the ppdev kernel module: modprobe ppdev)");
    case EACCES:
    case EPERM:
      throw PortError("cannot use the parallel port " + where + ": permission denied on " + path +
                      " (add your user to group lp, then log in again)");
    default:
      throw PortError("cannot use the parallel port " + where + ": " + path + ": " + std::strerror(error) +
                      " (check that the port is present and enabled)");
  }
}

// The character-device major of ppdev: every /dev/parportN carries it.
constexpr unsigned kParportMajor = 99;

[[noreturn]] void fail_not_a_port(const std::string& path, const std::string& where) {
  throw PortError("cannot use the parallel port " + where + ": " + path +
                  " is not a parallel port device (it must be the ppdev node of the port)");
}

[[noreturn]] void fail_claim(int error, const std::string& path, const std::string& where) {
  switch (error) {
    case EBUSY:
    case ENXIO:
      // ppdev refuses an exclusive claim while any other driver or program has the
      // port registered, and refuses everyone else while we hold it.
      throw PortError("the parallel port " + where + " is in use: " + path +
                      " is held by another program or driver (close the other program, "
                      "or unload the printer driver: modprobe -r lp)");
    case ENOTTY:
    case EINVAL:
      throw PortError("cannot use the parallel port " + where + ": " + path +
                      " is not a parallel port device (it must be the ppdev node of the port)");
    default:
      throw PortError("cannot claim the parallel port " + where + ": " + path + ": " + std::strerror(error) +
                      " (check that the port is present and enabled)");
  }
}

// The conventional base whose registers include `address`, if any.
std::optional<std::uint16_t> conventional_base_of(std::uint16_t address) {
  for (std::uint16_t base : kConventionalBases)
    if (register_at(address, base)) return base;
  return std::nullopt;
}

// Which of the conventional bases `base` is: 0 for 0x378, 1 for 0x278, 2 for
// 0x3BC; none for any other base.
std::optional<std::size_t> conventional_index(std::uint16_t base) {
  const auto* at = std::find(std::begin(kConventionalBases), std::end(kConventionalBases), base);
  if (at == std::end(kConventionalBases)) return std::nullopt;
  return static_cast<std::size_t>(at - std::begin(kConventionalBases));
}

// How an address is named before its port is known.
std::string address_text(std::uint16_t address) {
  if (const auto base = conventional_base_of(address)) return port_text(*base, address);
  return "at I/O address " + hex_address(address);
}

const char* const kOrdinals[] = {"first", "second", "third"};

// A base as the ports file writes it: 0x378, &H378 or 888.
std::optional<std::uint16_t> parse_base(const std::string& word) {
  int radix = 10;
  std::size_t start = 0;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) radix = 16, start = 2;
  else if (word.size() > 2 && word[0] == '&' && (word[1] == 'H' || word[1] == 'h')) radix = 16, start = 2;
  unsigned long value = 0;
  for (std::size_t i = start; i < word.size(); ++i) {
    const char c = word[i];
    const int digit = c >= '0' && c <= '9' ? c - '0'
                      : radix == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : radix == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                             : -1;
    if (digit < 0 || (value = value * radix + digit) > 0xFFFF) return std::nullopt;
  }
  if (start == word.size()) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string port_text(std::uint16_t base, std::uint16_t address) {
  const std::optional<Register> reg = register_at(address, base);
  if (!reg) return "at I/O address " + hex_address(address);
  return "for " + hex_address(base) + " (" + register_name(*reg) + " register " + hex_address(address) + ")";
}

std::vector<PortMapping> read_ports_file(const std::string& path) {
  std::vector<PortMapping> mappings;
  using Trouble = korva::automation::SmallFile::Trouble;
  // A link is followed: the lab may keep the file elsewhere.
  const auto file = korva::automation::read_small_file(path, 4096, korva::automation::SmallFileLinks::Follow);
  switch (file.trouble) {
    case Trouble::None: break;
    case Trouble::Missing: return mappings;
    case Trouble::CannotOpen:
      throw PortError("cannot read " + path + ": " + std::strerror(file.error) + " (every user must be able to read it)");
    case Trouble::TooLarge:
      throw PortError(path + " is too long for a ports file (a line for each of 0x378, 0x278 and 0x3BC at most)");
    case Trouble::Link:
    case Trouble::NotRegular: throw PortError("cannot read " + path + ": it is not a regular file");
  }
  if ((file.mode & S_IWOTH) != 0)
    throw PortError(path + " may be written by any user, who could send the programs to another device "
                           "(chmod o-w " + path + ")");
  if ((file.mode & S_IWGRP) != 0)
    throw PortError(path + " may be written by its group, whose members could send the programs to another device "
                           "(chmod g-w " + path + ")");
  const std::string& text = file.text;
  const std::string choices = " (a line is a base, 0x378, 0x278 or 0x3BC, then the port's device, e.g. "
                              "'0x378 /dev/parport1')";
  std::size_t start = 0;
  for (int line = 1; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string content = text.substr(start, end - start);
    start = end + 1;
    if (const auto hash = content.find('#'); hash != std::string::npos) content.resize(hash);
    std::vector<std::string> words;
    for (std::size_t i = 0; i < content.size();) {
      while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i]))) ++i;
      std::size_t j = i;
      while (j < content.size() && !std::isspace(static_cast<unsigned char>(content[j]))) ++j;
      if (j > i) words.push_back(content.substr(i, j - i));
      i = j;
    }
    if (words.empty()) continue;
    const std::string where = "line " + std::to_string(line) + " of " + path + ": ";
    const auto base = parse_base(words[0]);
    if (!base || !conventional_index(*base))
      throw PortError(where + "'" + printable(words[0]) + "' is not a base the programs use" + choices);
    if (words.size() < 2) throw PortError(where + "no device after " + printable(words[0]) + choices);
    if (words.size() > 2) throw PortError(where + "'" + printable(words[2]) + "' after the device" + choices);
    if (words[1].empty() || words[1][0] != '/')
      throw PortError(where + "'" + printable(words[1]) +
                      "' is not a device path (write the whole path, e.g. /dev/parport1)");
    for (const PortMapping& m : mappings)
      if (m.base == *base) throw PortError(where + hex_address(*base) + " is mapped twice");
    mappings.push_back(PortMapping{*base, words[1]});
  }
  return mappings;
}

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
  const std::optional<std::uint16_t> conventional = conventional_base_of(address);
  if (conventional) {
    for (const PortMapping& m : read_ports_file(roots.ports_file)) {
      if (m.base != *conventional) continue;
      const int number = port_number(fs::path(m.device).filename().string());
      return Location{PortEntry{number, m.base}, m.base, *register_at(address, m.base), m.device,
                      "set in " + roots.ports_file, true};
    }
  }
  const std::vector<PortEntry> ports = list_ports(roots);
  for (const PortEntry& port : ports) {
    if (const std::optional<Register> reg = register_at(address, port.base))
      return Location{port, port.base, *reg, device_path(roots, port.number), "the port at " + hex_address(port.base)};
  }
  std::vector<PortEntry> cards;  // ports that no conventional base names, in the kernel's order
  for (const PortEntry& port : ports)
    if (!conventional_index(port.base)) cards.push_back(port);
  if (conventional) {
    const std::size_t index = *conventional_index(*conventional);
    if (index < cards.size()) {
      return Location{cards[index], *conventional, *register_at(address, *conventional),
                      device_path(roots, cards[index].number),
                      "the port at " + hex_address(cards[index].base) + ", the " + kOrdinals[index] +
                          " that no conventional base names"};
    }
  }
  const std::string where = address_text(address);
  if (ports.empty()) {
    throw PortError("no parallel port " + where + ": the system lists no parallel ports in " + roots.proc +
                    " (load the parport_pc and ppdev kernel modules, " + virtual_board_hint() + ")");
  }
  std::string listed;
  for (const PortEntry& port : ports) {
    if (!listed.empty()) listed += ", ";
    listed += hex_address(port.base) + " (" + device_path(roots, port.number) + ")";
  }
  const std::string map_it =
      conventional ? "map " + hex_address(*conventional) + " to one of them in " + roots.ports_file + ", " : "";
  throw PortError("no parallel port " + where + ": the parallel ports here are at " + listed +
                  " (use one of these base addresses, " + map_it + virtual_board_hint() + ")");
}

std::string describe_ports(const Roots& roots) {
  std::string text;
  for (std::uint16_t base : kConventionalBases) {
    text += hex_address(base) + "  ";
    try {
      const Location where = locate(base, roots);
      text += where.device + "  (" + where.why + ")\n";
    } catch (const PortError& error) {
      text += std::string("none: ") + error.what() + "\n";
    }
  }
  return text;
}

Device Device::open(const std::string& path, std::uint16_t base, std::uint16_t address) {
  const std::string where = port_text(base, address);
  // Another kind of device (a serial line, a terminal) is refused before it is
  // opened: opening one can block, make it the program's terminal, or fail for
  // a reason that has nothing to do with the parallel port.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode))
      throw PortError("cannot use the parallel port " + where + ": " + path +
                      " is a symbolic link; name the device itself (such as /dev/parport0)");
    if (S_ISCHR(st.st_mode) && major(st.st_rdev) != kParportMajor) fail_not_a_port(path, where);
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) fail_open(errno, path, where);
  Device device(fd, path, base);
  // What was opened, whatever the name led to meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || major(st.st_rdev) != kParportMajor)
    fail_not_a_port(path, where);
  return device;
}

namespace {

// The kernel waits for a claimed port with no limit, until a signal comes: a
// timer of the claiming thread sends one at the hold limit, and again every
// 50 ms after it (for a signal that came before the wait began). Its handler
// does nothing: the claim returns EINTR. The signal is one of the real-time
// signals no part of the system uses; a program that handles it itself keeps
// its own handler, whose signal interrupts the claim just as well.
int claim_signal() { return SIGRTMAX - 6; }

void on_claim_signal(int) {}

// The claiming thread's timer, made at its first claim and kept for the
// thread's life: each claim only arms and disarms it.
class ClaimTimer {
 public:
  ClaimTimer() {
    static std::once_flag installed;
    std::call_once(installed, [] {
      struct sigaction old {};
      if (::sigaction(claim_signal(), nullptr, &old) != 0 || old.sa_handler != SIG_DFL ||
          (old.sa_flags & SA_SIGINFO) != 0)
        return;
      struct sigaction action {};
      action.sa_handler = on_claim_signal;
      sigemptyset(&action.sa_mask);
      ::sigaction(claim_signal(), &action, nullptr);
    });
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = claim_signal();
    event._sigev_un._tid = ::gettid();
    made_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
  }
  ~ClaimTimer() {
    if (made_) ::timer_delete(timer_);
  }
  ClaimTimer(const ClaimTimer&) = delete;
  ClaimTimer& operator=(const ClaimTimer&) = delete;

  void arm(const itimerspec& when) {
    if (made_) ::timer_settime(timer_, 0, &when, nullptr);
  }

 private:
  timer_t timer_{};
  bool made_ = false;
};

// The hold limit of one claim, from construction to destruction.
class ClaimDeadline {
 public:
  ClaimDeadline() {
    static thread_local ClaimTimer timer;
    timer_ = &timer;
    timer_->arm(itimerspec{{0, 50'000'000}, {buslock::kHoldLimitSeconds, 0}});
    ::clock_gettime(CLOCK_MONOTONIC, &start_);
  }
  ~ClaimDeadline() { timer_->arm(itimerspec{}); }
  ClaimDeadline(const ClaimDeadline&) = delete;
  ClaimDeadline& operator=(const ClaimDeadline&) = delete;

  bool passed() const {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec - start_.tv_sec > buslock::kHoldLimitSeconds ||
           (now.tv_sec - start_.tv_sec == buslock::kHoldLimitSeconds && now.tv_nsec >= start_.tv_nsec);
  }

 private:
  ClaimTimer* timer_ = nullptr;
  timespec start_{};
};

// The programs of other users that have the node open as `fd` (the user's own
// programs take the user's turn on the port before they claim it, so they
// cannot be the ones holding a claim this program waits for): "process 4242
// (light_meter) of user ann, uid 1001". Only the processes whose open files this
// user may see are found (all of them for root).
std::vector<std::string> others_with_the_node_open(int fd) {
  struct stat node {};
  std::vector<std::string> found;
  if (::fstat(fd, &node) != 0) return found;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    struct stat process {};
    if (::stat(it->path().c_str(), &process) != 0 || process.st_uid == ::geteuid()) continue;
    std::error_code fd_ec;
    for (fs::directory_iterator f(it->path() / "fd", fd_ec), fend; !fd_ec && f != fend; f.increment(fd_ec)) {
      struct stat open {};
      if (::stat(f->path().c_str(), &open) != 0 || open.st_dev != node.st_dev || open.st_ino != node.st_ino) continue;
      const auto holder = buslock::describe_process(static_cast<pid_t>(std::stol(pid)));
      if (holder) found.push_back("process " + holder->text + " of " + buslock::user_text(process.st_uid));
      break;
    }
  }
  return found;
}

}  // namespace

void Device::claim(std::uint16_t address) {
  const ClaimDeadline deadline;
  while (::ioctl(fd_, PPCLAIM) != 0) {
    if (errno != EINTR) fail_claim(errno, path_, port_text(base_, address));
    if (!deadline.passed()) continue;
    // Given up: the kernel would still hand this descriptor the port when the
    // holder releases it, and keep it from everyone while this program does not
    // use it. A descriptor opened anew in its place waits for nothing.
    const int fresh = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fresh >= 0) {
      ::dup2(fresh, fd_);
      ::close(fresh);
    }
    const std::vector<std::string> holders = others_with_the_node_open(fd_);
    std::string who;
    for (const std::string& holder : holders) who += (who.empty() ? "" : ", ") + holder;
    const std::string waited = std::to_string(buslock::kHoldLimitSeconds) + " seconds";
    throw PortError("the parallel port " + port_text(base_, address) + " is in use: " + path_ +
                    " is claimed by another user's program or a driver and has not been given up for " + waited +
                    (who.empty() ? " (none that this user may see has it open: ask the other users of this PC, or "
                                   "unload the printer driver: modprobe -r lp)"
                                 : "; " + who + " has it open (it must finish its operation or end)"));
  }
}

void Device::release() noexcept { ::ioctl(fd_, PPRELEASE); }

Device::Device(Device&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)), base_(other.base_) {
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
    throw PortError("cannot read the parallel port " + port_text(base_, address) + " through " + path_ + ": " +
                    std::strerror(error) + " (check that the port is still present)");
  }
  return value;
}

void Device::write(Register reg, std::uint8_t value, std::uint16_t address) {
  if (reg == Register::Status) return;
  unsigned char byte = value;
  const unsigned long request = reg == Register::Data ? PPWDATA : PPWCONTROL;
  if (::ioctl(fd_, request, &byte) != 0) {
    const int error = errno;
    throw PortError("cannot write the parallel port " + port_text(base_, address) + " through " + path_ + ": " +
                    std::strerror(error) + " (check that the port is still present)");
  }
}

OpenPort::OpenPort(std::uint16_t base, Device device)
    : base_(base),
      device_(std::move(device)),
      bus_(device_.fd(), "the parallel port for " + hex_address(base) + " (" + device_.path() + ")") {}

void OpenPort::take() {
  bus_.take();
  try {
    device_.claim(address_);
  } catch (...) {
    bus_.give();
    throw;
  }
}

void OpenPort::give() noexcept {
  device_.release();
  bus_.give();
}

namespace {

constinit thread_local buslock::ThreadOperations<OpenPort> t_operations;

}  // namespace

void begin_operation() { t_operations.begin(); }

void end_operation() noexcept { t_operations.end(); }

std::int64_t bus_taken_ns() noexcept { return t_operations.taken_ns(); }

OpenPort& PortService::port_for(std::uint16_t address, Register& reg) {
  for (auto& [device, open] : open_) {
    if (const std::optional<Register> at = register_at(address, open.base())) {
      reg = *at;
      return open;
    }
  }
  const Roots roots = service_roots();
  const Location where = locate(address, roots);
  reg = where.reg;
  try {
    Device device = Device::open(where.device, where.base, address);
    OpenPort& open = open_.try_emplace(where.device, where.base, std::move(device)).first->second;
    // The first access claims the port at once: a device that is no parallel
    // port, or one another driver holds for itself, is told now.
    open.about_to_use(address);
    const buslock::ThreadOperations<OpenPort>::Access first(t_operations, open);
    return open;
  } catch (const PortError& error) {
    // A device the lab's ports file names: the file may be what needs mending.
    if (!where.from_ports_file) throw;
    throw PortError(std::string(error.what()) + "; " + roots.ports_file + " sends " + hex_address(where.base) +
                    " there");
  }
}

std::uint8_t PortService::in(std::uint16_t address) {
  Register reg;
  OpenPort& port = port_for(address, reg);
  port.about_to_use(address);
  const buslock::ThreadOperations<OpenPort>::Access bus(t_operations, port);
  return port.device().read(reg, address);
}

void PortService::out(std::uint16_t address, std::uint8_t value) {
  Register reg;
  OpenPort& port = port_for(address, reg);
  port.about_to_use(address);
  const buslock::ThreadOperations<OpenPort>::Access bus(t_operations, port);
  port.device().write(reg, value, address);
}

}  // namespace korva::portio
