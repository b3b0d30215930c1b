// The board in POSIX shared memory: one segment per user and port address, made
// on first use, guarded by a process-shared robust mutex so that a program killed
// while holding it does not wedge the board for the others.
#include "korva/sim/board.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "board_state.h"
#include "korva/sim/names.h"
#include "model.h"

namespace korva::sim {
namespace {

[[noreturn]] void fail(const std::string& what, int err) {
  throw std::system_error(err, std::generic_category(), what);
}

void init_mutex(pthread_mutex_t* m) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
}

void initialise(BoardState* s, std::uint16_t port) {
  std::memset(static_cast<void*>(s), 0, sizeof(BoardState));
  s->magic = kBoardMagic;
  s->layout = kBoardLayout;
  s->size = sizeof(BoardState);
  s->port = port;
  init_mutex(&s->mutex);
  model::power_on(*s);
  s->ready.store(kStateReady, std::memory_order_release);
}

bool compatible(const BoardState* s) {
  return s->ready.load(std::memory_order_acquire) == kStateReady && s->magic == kBoardMagic &&
         s->layout == kBoardLayout && s->size == sizeof(BoardState);
}

// The board's mutex cannot be taken: its memory is damaged, or it was left
// unrecoverable. Only a board made anew helps.
class UnusableLock : public std::system_error {
 public:
  using std::system_error::system_error;
};

// Holds the board's mutex for one operation.
class Locked {
 public:
  explicit Locked(BoardState* s) : s_(s) {
    const int r = pthread_mutex_lock(&s_->mutex);
    if (r == EOWNERDEAD) {
      // The last holder died mid-operation. Its half-done update is still a
      // state the model copes with, so the board simply goes on.
      pthread_mutex_consistent(&s_->mutex);
    } else if (r != 0) {
      throw UnusableLock(r, std::generic_category(),
                         "cannot lock the virtual board " + board_name(s_->port) +
                             "; run 'korvasim --port " + std::to_string(s_->port) +
                             " reset' to make it anew, then start its programs again");
    }
  }
  ~Locked() { pthread_mutex_unlock(&s_->mutex); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  BoardState* s_;
};

std::string sanitised(const char* text) {
  std::string out;
  for (const char* p = text; *p && out.size() < 200; ++p) {
    const char c = *p;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '.' || c == '-';
    out += plain ? c : '_';
  }
  return out;
}

// Called with the lock held, after every port access.
void log_lines(BoardState& s) {
  s.line_log[s.accesses % Board::kLineLogSize] = BusLines{s.sda, s.scl};
  ++s.accesses;
}

int checked_chip(int chip) {
  if (chip != 0 && chip != 1) {
    throw std::out_of_range("the board has converter chips 0 and 1, not " + std::to_string(chip));
  }
  return chip;
}

int checked_input(Input input) {
  const int i = static_cast<int>(input);
  if (i < 0 || i >= kInputCount) {
    throw std::out_of_range("the board has inputs 0 to 7, not " + std::to_string(i));
  }
  return i;
}

}  // namespace

struct Board::Impl {
  std::uint16_t port = 0;
  BoardState* s = nullptr;

  ~Impl() {
    if (s) munmap(s, sizeof(BoardState));
  }

  unsigned offset_of(std::uint16_t address) const {
    const unsigned offset = static_cast<unsigned>(address) - port;  // wraps below base
    if (offset > model::kControl) {
      throw std::out_of_range("no parallel port at I/O address " + port_hex(address) +
                              ": the virtual board serves " + port_hex(port) + " to " +
                              port_hex(static_cast<std::uint16_t>(port + 2)) +
                              "; start the program with 'korvasim run --port " + port_hex(
                              static_cast<std::uint16_t>(address & ~3u)) + "' for a board there");
    }
    return offset;
  }
};

std::string board_name(std::uint16_t port) {
  std::string name = "/korvasim-" + std::to_string(getuid()) + "-";
  const char* instance = std::getenv("KORVASIM_INSTANCE");
  if (instance && *instance) name += sanitised(instance) + "-";
  return name + std::to_string(port);
}

bool remove_board(std::uint16_t port) {
  if (shm_unlink(board_name(port).c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  fail("cannot remove the virtual board " + board_name(port), errno);
}

Board::Board(std::uint16_t port) : impl_(std::make_unique<Impl>()) {
  impl_->port = port;
  const std::string name = board_name(port);
  for (int attempt = 0;; ++attempt) {
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) fail("cannot open the virtual board " + name, errno);
    // Whoever holds the file lock makes or checks the board; the others wait the
    // few microseconds that takes. A crash releases the lock with the process.
    if (flock(fd, LOCK_EX) != 0) {
      const int err = errno;
      close(fd);
      fail("cannot lock the virtual board " + name, err);
    }
    struct stat st {};
    fstat(fd, &st);
    const bool fresh = st.st_size == 0;
    if (fresh && ftruncate(fd, sizeof(BoardState)) != 0) {
      const int err = errno;
      close(fd);
      fail("cannot size the virtual board " + name, err);
    }
    if (!fresh && st.st_size != static_cast<off_t>(sizeof(BoardState))) {
      // Made by a build with another layout: replace it by a fresh board.
      shm_unlink(name.c_str());
      close(fd);
      if (attempt > 3) fail("cannot replace the virtual board " + name, EEXIST);
      continue;
    }
    void* map = mmap(nullptr, sizeof(BoardState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
      const int err = errno;
      close(fd);
      fail("cannot map the virtual board " + name, err);
    }
    auto* s = static_cast<BoardState*>(map);
    if (!compatible(s)) initialise(s, port);  // new, or its maker died half-way
    // The mapping holds the open file, so closing alone would keep the lock.
    flock(fd, LOCK_UN);
    close(fd);
    impl_->s = s;
    return;
  }
}

Board Board::attach(std::uint16_t port) { return Board(port); }
Board::~Board() = default;
Board::Board(Board&&) noexcept = default;
Board& Board::operator=(Board&&) noexcept = default;

std::uint16_t Board::port() const { return impl_->port; }

void Board::port_out(std::uint16_t address, std::uint8_t value) { port_out(address, value, nullptr); }
std::uint8_t Board::port_in(std::uint16_t address) { return port_in(address, nullptr); }

void Board::port_out(std::uint16_t address, std::uint8_t value, BusLines* after) {
  const unsigned offset = impl_->offset_of(address);
  BoardState* s = impl_->s;
  Locked lock(s);
  model::write_register(*s, offset, value);
  log_lines(*s);
  if (after) *after = BusLines{s->sda, s->scl};
}

std::uint8_t Board::port_in(std::uint16_t address, BusLines* after) {
  const unsigned offset = impl_->offset_of(address);
  BoardState* s = impl_->s;
  Locked lock(s);
  if (after) *after = BusLines{s->sda, s->scl};
  log_lines(*s);
  return model::read_register(*s, offset);
}

void Board::set_input(Input input, std::uint8_t count) {
  const int i = checked_input(input);
  Locked lock(impl_->s);
  model::set_input(*impl_->s, i, count);
}

std::uint8_t Board::input_setting(Input input) const {
  const int i = checked_input(input);
  Locked lock(impl_->s);
  return impl_->s->input[i].count;
}

std::uint8_t Board::input_now(Input input) const {
  const int i = checked_input(input);
  Locked lock(impl_->s);
  return model::input_at(*impl_->s, i, model::monotonic_ns());
}

void Board::set_waveform(Input input, Waveform wave) {
  const int i = checked_input(input);
  Locked lock(impl_->s);
  model::set_waveform(*impl_->s, i, wave, model::monotonic_ns());
}

Waveform Board::waveform(Input input) const {
  const int i = checked_input(input);
  Locked lock(impl_->s);
  const InputState& in = impl_->s->input[i];
  return Waveform{static_cast<WaveKind>(in.kind), in.period_s, in.amplitude};
}

std::uint8_t Board::output(int chip) const {
  const int c = checked_chip(chip);
  Locked lock(impl_->s);
  return impl_->s->chip[c].dac;
}

bool Board::output_enabled(int chip) const {
  const int c = checked_chip(chip);
  Locked lock(impl_->s);
  return (impl_->s->chip[c].control & 0x40) != 0;
}

void Board::set_absent(int chip, bool absent) {
  const int c = checked_chip(chip);
  Locked lock(impl_->s);
  model::set_absent(*impl_->s, c, absent);
}

bool Board::absent(int chip) const {
  const int c = checked_chip(chip);
  Locked lock(impl_->s);
  return impl_->s->chip[c].absent;
}

void Board::set_sda_held_low(bool held) {
  Locked lock(impl_->s);
  model::set_sda_held_low(*impl_->s, held);
}

bool Board::sda_held_low() const {
  Locked lock(impl_->s);
  return impl_->s->sda_held_low;
}

bool Board::sda() const { return lines().sda; }
bool Board::scl() const { return lines().scl; }

BusLines Board::lines() const {
  Locked lock(impl_->s);
  return BusLines{impl_->s->sda, impl_->s->scl};
}

std::uint64_t Board::transactions() const {
  Locked lock(impl_->s);
  return impl_->s->starts;
}

Board::LineLog Board::line_log(std::uint64_t from) const {
  Locked lock(impl_->s);
  const BoardState& s = *impl_->s;
  const std::uint64_t oldest = s.accesses > kLineLogSize ? s.accesses - kLineLogSize : 0;
  LineLog log;
  log.first = std::clamp(from, oldest, s.accesses);
  log.lines.reserve(s.accesses - log.first);
  for (std::uint64_t n = log.first; n < s.accesses; ++n) log.lines.push_back(s.line_log[n % kLineLogSize]);
  return log;
}

bool Board::converter_pulls_sda(int chip) const {
  const int c = checked_chip(chip);
  Locked lock(impl_->s);
  return impl_->s->chip[c].pulls_sda && !impl_->s->chip[c].absent;
}

bool Board::reset() {
  try {
    Locked lock(impl_->s);
    model::power_on(*impl_->s);
    return false;
  } catch (const UnusableLock&) {
    const std::uint16_t port = impl_->port;
    remove_board(port);
    *this = Board(port);
    return true;
  }
}

}  // namespace korva::sim
