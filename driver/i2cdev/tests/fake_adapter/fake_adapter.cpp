#include "fake_adapter.h"

#include <fcntl.h>
#include <korva/bus_operation.h>
#include <korva/i2cdev.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "korva/buslock/user_bus.h"
#include "korva/buslock/operations.h"
#include "korva/sim/board.h"

namespace korva::i2cdevtest {

namespace {

std::vector<Transfer> g_transfers;
std::vector<std::string> g_opened;
int g_closes = 0;
int g_open_error = 0;
int g_transfer_error = 0;
int g_later_transfer_error = 0;
unsigned long g_functions = I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL;

// The adapter's master on the board's lines, wired as the board is wired to a
// parallel port: control register bits 0 and 1 drive SDA and SCL, status bit 7
// senses SDA, all three complemented. Every step leaves SCL low except stop.
class Master {
 public:
  explicit Master(sim::Board& board) : board_(board) {}

  // From idle or from SCL low (then a repeated start): SDA falls while SCL is high.
  void start() { sda(1); scl(1); sda(0); scl(0); }
  // Leaves both lines high: the bus is idle.
  void stop() { sda(0); scl(1); sda(1); }
  // Eight bits and the ninth clock: true when the slave pulled SDA low.
  bool write(std::uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) clock((byte >> bit) & 1);
    sda(1);
    scl(1);
    const bool acknowledged = !sda_high();
    scl(0);
    return acknowledged;
  }
  // Eight bits, then the master's acknowledge (SDA low) or not (SDA released).
  std::uint8_t read(bool acknowledge) {
    std::uint8_t byte = 0;
    for (int bit = 7; bit >= 0; --bit) {
      sda(1);
      scl(1);
      if (sda_high()) byte = static_cast<std::uint8_t>(byte | (1u << bit));
      scl(0);
    }
    clock(acknowledge ? 0 : 1);
    sda(1);
    return byte;
  }

 private:
  void clock(int level) { sda(level); scl(1); scl(0); }
  void sda(int level) { set(0x01, level); }
  void scl(int level) { set(0x02, level); }
  void set(std::uint8_t mask, int level) {
    const std::uint8_t control = board_.port_in(kBoardPort + 2);
    board_.port_out(kBoardPort + 2, static_cast<std::uint8_t>(level ? control & ~mask : control | mask));
  }
  bool sda_high() { return (board_.port_in(kBoardPort + 1) & 0x80) == 0; }
  sim::Board& board_;
};

sim::Board& board() {
  static sim::Board b = sim::Board::attach(kBoardPort);
  return b;
}

// The operations of the programs on the adapter, kept as the real service keeps
// them: between programs, the record locks of the node that
// KORVA_FAKE_ADAPTER_NODE names (a file of the test's own); with no node named,
// none. Made at the first open and kept, as the real service keeps its adapters.
buslock::NodeBus* g_node = nullptr;
constinit thread_local buslock::ThreadOperations<buslock::NodeBus> t_operations;

void open_node(const char* adapter) {
  const char* path = std::getenv("KORVA_FAKE_ADAPTER_NODE");
  if (g_node != nullptr || path == nullptr || *path == '\0') return;
  const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) g_node = new buslock::NodeBus(fd, std::string("the I2C adapter ") + adapter);
}

// With KORVA_FAKE_ADAPTER_LOG naming a file, each transfer appends a line to it
// while the bus is held: "PID TRANSFER" (describe()), the pid of the program
// that made it. Every program of a test appends to the same file, so the file
// tells who held the bus at each transfer.
void log_transfer(const Transfer& record) {
  const char* path = std::getenv("KORVA_FAKE_ADAPTER_LOG");
  if (path == nullptr || *path == '\0') return;
  const std::string line = std::to_string(::getpid()) + " " + describe(record) + "\n";
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

// As a bit-banging Linux adapter makes I2C_RDWR: no acknowledge of an address is
// ENXIO, of a data byte EREMOTEIO, and either ends the transfer with a stop.
int make(i2c_msg* messages, unsigned count, Transfer& record) {
  if (count == 0 || count > 42) return -EINVAL;
  // The kernel's I2C core holds the adapter for each whole transfer.
  struct WholeTransfer {
    WholeTransfer() { board().take_bus(); }
    ~WholeTransfer() { board().give_bus(); }
  } whole;
  Master master(board());
  for (unsigned m = 0; m < count; ++m) {
    const i2c_msg& message = messages[m];
    const bool reading = (message.flags & I2C_M_RD) != 0;
    std::vector<std::uint8_t>& bytes = record.messages[m].bytes;
    master.start();
    if (!master.write(static_cast<std::uint8_t>(message.addr << 1 | (reading ? 1 : 0)))) {
      master.stop();
      return -ENXIO;
    }
    for (unsigned i = 0; i < message.len; ++i) {
      if (reading) {
        message.buf[i] = master.read(i + 1 < message.len);
        bytes.push_back(message.buf[i]);
      } else if (!master.write(message.buf[i])) {
        master.stop();
        return -EREMOTEIO;
      }
    }
  }
  master.stop();
  return 0;
}

}  // namespace

std::string describe(const Transfer& transfer) {
  std::string out;
  for (const Message& m : transfer.messages) {
    char text[8];
    std::snprintf(text, sizeof text, "%s%c%02X", out.empty() ? "" : " ", m.read ? 'R' : 'W', m.address);
    out += text;
    if (m.read) {
      out += "x" + std::to_string(m.length);
      continue;
    }
    out += "[";
    for (std::size_t i = 0; i < m.bytes.size(); ++i) {
      std::snprintf(text, sizeof text, "%s%02X", i ? " " : "", m.bytes[i]);
      out += text;
    }
    out += "]";
  }
  return out;
}

std::vector<Transfer> take_transfers() { return std::exchange(g_transfers, {}); }
std::vector<std::string> opened() { return g_opened; }
int closes() { return g_closes; }
void fail_next_open(int error) { g_open_error = error; }
void fail_next_transfer(int error) { g_transfer_error = error; }
void fail_transfer_after_next(int error) { g_later_transfer_error = error; }
void set_functions(unsigned long functions) { g_functions = functions; }

}  // namespace korva::i2cdevtest

namespace t = korva::i2cdevtest;

extern "C" {

int i2cdev_open(const char* path) {
  t::g_opened.emplace_back(path);
  t::open_node(path);
  if (const int error = std::exchange(t::g_open_error, 0)) return -error;
  return 100 + static_cast<int>(t::g_opened.size());
}

int i2cdev_functions(int, unsigned long* functions) {
  *functions = t::g_functions;
  return 0;
}

int i2cdev_transfer(int, struct i2c_msg* messages, unsigned count) {
  std::optional<korva::buslock::ThreadOperations<korva::buslock::NodeBus>::Access> bus;
  if (t::g_node != nullptr) bus.emplace(t::t_operations, *t::g_node);
  t::Transfer record;
  for (unsigned m = 0; m < count; ++m) {
    const bool reading = (messages[m].flags & I2C_M_RD) != 0;
    record.messages.push_back(t::Message{messages[m].addr, reading, messages[m].len, {}});
    if (!reading) record.messages.back().bytes.assign(messages[m].buf, messages[m].buf + messages[m].len);
  }
  const int error = std::exchange(t::g_transfer_error, std::exchange(t::g_later_transfer_error, 0));
  if (error != 0) {
    record.result = -error;
  } else {
    record.result = t::make(messages, count, record);
  }
  const int result = record.result;
  t::log_transfer(record);
  t::g_transfers.push_back(std::move(record));
  return result;
}

void i2cdev_close(int) { ++t::g_closes; }

void korva_bus_begin(void) { t::t_operations.begin(); }

void korva_bus_end(void) { t::t_operations.end(); }

}  // extern "C"
