// A stand-in for the kernel's ppdev nodes, for the port tests: this test program
// defines open, close and ioctl itself, so the hardware libio.so loaded into it
// reaches these first. A regular file named parportN in $KORVA_PARPORT_DEV acts
// as the device node; its first word says how the node behaves:
//   denied  opening it fails with EACCES, as for a user outside group lp
//   busy    the claim fails with ENXIO, as when another driver or program holds
//           the port for itself alone
//   port    a parallel port with nothing plugged in: the registers keep what is
//           written, and status reads as an idle port (SDA high, no acknowledge)
//   board N a parallel port with the virtual board of port N plugged in (as on a
//           port card, whose base is not N): its registers are the board's
//   held    a parallel port that another program holds claimed: a claim waits,
//           as the kernel's does, until a signal interrupts it (EINTR)
// As the kernel's ppdev, a register is read or written only while the port is
// claimed (PPCLAIM, until PPRELEASE; EINVAL otherwise). The claim of a board's
// port is the board's bus, which the kernel would hand from one program to the
// next in turn: it waits while another program has it. With KORVA_FAKE_PPDEV_LOG
// naming a file, every release of a board's port appends "PID ACCESSES" to it:
// the program that held the port and the register accesses it made in that claim.
// Such a node's descriptor shows as ppdev's character device to fstat. Every
// other file and descriptor goes to the C library unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "korva/sim/board.h"

namespace {

enum class Node { Denied, Busy, Port, Board, Held };

struct Registers {
  Node node;
  int board_port = 0;  // Node::Board: the virtual board's port
  unsigned char data = 0;
  unsigned char control = 0x0C;
  bool claimed = false;
  long accesses = 0;  // in the present claim
};

// One attachment per virtual board, for the life of the process.
korva::sim::Board& board_of(int port) {
  static auto* boards = new std::map<int, korva::sim::Board>;
  auto it = boards->find(port);
  if (it == boards->end()) it = boards->emplace(port, korva::sim::Board::attach(static_cast<std::uint16_t>(port))).first;
  return it->second;
}

std::mutex g_mutex;
std::map<int, Registers>& fake_fds() {
  static auto* fds = new std::map<int, Registers>;
  return *fds;
}

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The behaviour of `path` when it is a fake node, else false.
bool fake_node(const char* path, Node& node, int& board_port) {
  const char* dev = std::getenv("KORVA_PARPORT_DEV");
  if (dev == nullptr || path == nullptr) return false;
  const std::string folder = std::string(dev) + "/parport";
  if (std::strncmp(path, folder.c_str(), folder.size()) != 0) return false;
  std::ifstream in(path);
  std::string word;
  if (!(in >> word)) return false;
  if (word == "denied") node = Node::Denied;
  else if (word == "busy") node = Node::Busy;
  else if (word == "port") node = Node::Port;
  else if (word == "held") node = Node::Held;
  else if (word == "board" && (in >> board_port)) node = Node::Board;
  else return false;
  return true;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  using Open = int (*)(const char*, int, ...);
  static const Open libc_open = real<Open>("open");
  Node node;
  int board_port = 0;
  if (!fake_node(path, node, board_port)) return libc_open(path, flags, mode);
  if (node == Node::Denied) {
    errno = EACCES;
    return -1;
  }
  const int fd = libc_open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    std::lock_guard lock(g_mutex);
    fake_fds()[fd] = Registers{node, board_port};
  }
  return fd;
}

// A fake node shows as what it stands for: a character device of ppdev's major.
extern "C" int fstat(int fd, struct stat* st) {
  using Fstat = int (*)(int, struct stat*);
  static const Fstat libc_fstat = real<Fstat>("fstat");
  const int result = libc_fstat(fd, st);
  std::lock_guard lock(g_mutex);
  if (result == 0 && fake_fds().count(fd) != 0) {
    st->st_mode = S_IFCHR | (st->st_mode & 07777);
    st->st_rdev = makedev(99, 0);
  }
  return result;
}

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const Close libc_close = real<Close>("close");
  {
    std::lock_guard lock(g_mutex);
    fake_fds().erase(fd);
  }
  return libc_close(fd);
}

// Says who held a board's port and how many accesses it made while it held it.
void log_claim(long accesses) {
  const char* path = std::getenv("KORVA_FAKE_PPDEV_LOG");
  if (path == nullptr || *path == '\0') return;
  std::ofstream(path, std::ios::app) << getpid() << " " << accesses << "\n";
}

// The registers of a virtual board plugged into a fake port (outside the lock:
// attaching the board opens and closes files of its own, and a claim waits).
static int board_ioctl(Registers& r, unsigned long request, unsigned char* byte) {
  korva::sim::Board& board = board_of(r.board_port);
  const auto port = static_cast<std::uint16_t>(r.board_port);
  switch (request) {
    case PPEXCL: return 0;
    case PPCLAIM:
      if (r.claimed) {
        errno = EINVAL;
        return -1;
      }
      try {
        board.take_bus();
      } catch (const std::exception&) {
        errno = EINTR;
        return -1;
      }
      r.claimed = true;
      r.accesses = 0;
      return 0;
    case PPRELEASE:
      if (!r.claimed) return 0;
      log_claim(r.accesses);
      r.claimed = false;
      board.give_bus();
      return 0;
    default: break;
  }
  if (!r.claimed) {
    errno = EINVAL;  // ppdev: claim the port first
    return -1;
  }
  ++r.accesses;
  switch (request) {
    case PPRSTATUS: *byte = board.port_in(port + 1); return 0;
    case PPRDATA: *byte = board.port_in(port); return 0;
    case PPWDATA: board.port_out(port, *byte); return 0;
    case PPRCONTROL: *byte = board.port_in(port + 2); return 0;
    case PPWCONTROL: board.port_out(port + 2, *byte); return 0;
    default: errno = ENOTTY; return -1;
  }
}

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  Registers* board_registers = nullptr;  // a map's element stays where it is
  {
    std::lock_guard lock(g_mutex);
    const auto it = fake_fds().find(fd);
    if (it != fake_fds().end() && it->second.node == Node::Board) board_registers = &it->second;
  }
  if (board_registers != nullptr) return board_ioctl(*board_registers, request, static_cast<unsigned char*>(arg));
  bool held = false;
  {
    std::lock_guard lock(g_mutex);
    const auto it = fake_fds().find(fd);
    held = it != fake_fds().end() && it->second.node == Node::Held;
  }
  if (held && request == PPCLAIM) {
    pause();  // the holder never gives it up
    errno = EINTR;
    return -1;
  }
  {
    std::lock_guard lock(g_mutex);
    const auto it = fake_fds().find(fd);
    if (it != fake_fds().end()) {
      Registers& r = it->second;
      auto* byte = static_cast<unsigned char*>(arg);
      if (request == PPCLAIM) {
        if (r.node == Node::Busy || r.claimed) {
          errno = r.claimed ? EINVAL : ENXIO;
          return -1;
        }
        r.claimed = true;
        return 0;
      }
      if (request == PPRELEASE) {
        r.claimed = false;
        return 0;
      }
      if (request != PPEXCL && !r.claimed) {
        errno = EINVAL;  // ppdev: claim the port first
        return -1;
      }
      switch (request) {
        case PPEXCL: return 0;
        case PPRSTATUS: *byte = 0x78; return 0;  // nothing pulls SDA: bit 7 clear
        case PPRDATA: *byte = r.data; return 0;
        case PPWDATA: r.data = *byte; return 0;
        case PPRCONTROL: *byte = r.control; return 0;
        case PPWCONTROL: r.control = *byte; return 0;
        default: errno = ENOTTY; return -1;
      }
    }
  }
  using Ioctl = int (*)(int, unsigned long, void*);
  static const Ioctl libc_ioctl = real<Ioctl>("ioctl");
  return libc_ioctl(fd, request, arg);
}
