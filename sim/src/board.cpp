// The board in POSIX shared memory: one segment per user and port address, made
// on first use, guarded by a process-shared robust mutex so that a program killed
// while holding it does not wedge the board for the others.
#include "korva/sim/board.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "board_state.h"
#include "korva/buslock/holder.h"
#include "korva/buslock/memory_guard.h"
#include "korva/buslock/robust_mutex.h"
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

// The kind word of a mutex made as init_mutex() makes the board's.
int board_mutex_kind() {
  static const int kind = buslock::mutex_kind_made_by(init_mutex);
  return kind;
}

// What is wrong with the board's lock as the memory holds it; nothing when it is
// a lock as the board makes it.
std::optional<std::string> lock_damage(const pthread_mutex_t& m) {
  return buslock::robust_mutex_damage(m, board_mutex_kind());
}

void initialise(BoardState* s, std::uint16_t port) {
  std::memset(static_cast<void*>(s), 0, sizeof(BoardState));
  s->magic = kBoardMagic;
  s->layout = kBoardLayout;
  s->size = sizeof(BoardState);
  s->port = port;
  init_mutex(&s->mutex);
  buslock::init_bus_mutex(&s->bus);
  model::power_on(*s);
  s->ready.store(kStateReady, std::memory_order_release);
}

bool compatible(const BoardState* s) {
  return s->ready.load(std::memory_order_acquire) == kStateReady && s->magic == kBoardMagic &&
         s->layout == kBoardLayout && s->size == sizeof(BoardState);
}

// How long an operation waits for the board before it says who holds it. A
// port access holds the board for well under a microsecond, so only a holder
// that is stopped (SIGSTOP, a debugger) or no longer scheduled reaches this.
constexpr int kHoldLimitSeconds = 2;

// An error that making the board anew mends (korvasim reset does that); why()
// says in a clause what was wrong with the old board, for the one who does it.
class Mendable : public std::runtime_error {
 public:
  Mendable(const std::string& message, std::string why) : std::runtime_error(message), why_(std::move(why)) {}
  const std::string& why() const { return why_; }

 private:
  std::string why_;
};

// The shared memory found under a board's name cannot be taken as the caller's board.
class Refused : public Mendable {
 public:
  using Mendable::Mendable;
};

// The board's mutex cannot be taken: its memory is damaged, or it was left
// unrecoverable. Only a board made anew helps.
class UnusableLock : public Mendable {
 public:
  using Mendable::Mendable;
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

// Where the system keeps the POSIX shared-memory object called `name`.
std::string shm_path(const std::string& name) { return "/dev/shm" + name; }

std::string reset_advice(std::uint16_t port) {
  return "run 'korvasim --port " + std::to_string(port) + " reset' to make it anew";
}

using buslock::user_text;

// What else than a board a name may hold.
std::string kind_text(mode_t mode) {
  return S_ISREG(mode) || S_ISCHR(mode) || S_ISBLK(mode) ? "not a plain shared-memory object"
                                                         : buslock::file_kind_text(mode);
}

// Refuses the object `st` found under the board's name, saying whose it is, what
// is wrong with it (`what`) and what to do: a board of one's own can be made
// anew; another user's is for its owner or root to remove.
[[noreturn]] void refuse(const std::string& name, std::uint16_t port, const struct stat& st,
                         const std::string& what) {
  const bool own = st.st_uid == geteuid();
  std::string text = "the virtual board " + shm_path(name) + ", owned by " +
                     (own ? "you (" + user_text(st.st_uid) + ")" : user_text(st.st_uid)) + ", " + what;
  if (own) {
    text += "; " + reset_advice(port);
  } else {
    // /dev/shm is sticky: only the object's owner or root may remove it.
    const std::string who = st.st_uid == 0 ? "root" : "its owner (" + user_text(st.st_uid) + ") or root";
    text += ". A program takes only a board of its own, and you cannot remove another user's: " + who +
            " must remove it with 'rm " + shm_path(name) + "', then start the program again";
  }
  throw Refused(text, "the old one " + what);
}

// Takes the board's shared memory only as the caller's own: a plain object,
// owned by the caller, private to it. Its size is checked under the file lock.
void check_own(const std::string& name, std::uint16_t port, const struct stat& st) {
  if (st.st_uid != geteuid()) refuse(name, port, st, "is not yours: another user made it");
  if (!S_ISREG(st.st_mode)) refuse(name, port, st, "is " + kind_text(st.st_mode) + ", not a board");
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    refuse(name, port, st, std::string("has permissions ") + mode + ", which let other users read or change it");
  }
}

// An open board object, closed with this.
struct Segment {
  int fd = -1;
  Segment() = default;
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;
  ~Segment() {
    if (fd >= 0) close(fd);
  }
};

// Opens the board's object, or makes it (empty, to be sized under the file
// lock). A name that is anything but the caller's own private object is refused.
void open_segment(Segment& seg, const std::string& name, std::uint16_t port) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    seg.fd = shm_open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (seg.fd < 0 && errno == ENOENT) {
      seg.fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (seg.fd < 0 && errno == EEXIST) continue;  // made by another program meanwhile: open that
      if (seg.fd < 0) fail("cannot make the virtual board " + shm_path(name), errno);
      fchmod(seg.fd, 0600);  // whatever the umask took away from the owner
    }
    if (seg.fd < 0) {
      const int err = errno;
      struct stat st {};
      // A symbolic link (O_NOFOLLOW) or another user's object that refuses us.
      if ((err == ELOOP || err == EACCES) && lstat(shm_path(name).c_str(), &st) == 0) check_own(name, port, st);
      fail("cannot open the virtual board " + shm_path(name), err);
    }
    struct stat st {};
    if (fstat(seg.fd, &st) != 0) fail("cannot examine the virtual board " + shm_path(name), errno);
    check_own(name, port, st);
    return;
  }
  fail("cannot make the virtual board " + shm_path(name) + ": it keeps appearing and vanishing", EAGAIN);
}

// The file lock under which a board is made or checked, within the hold limit.
void take_file_lock(const Segment& seg, const std::string& name, std::uint16_t port) {
  for (int waited_ms = 0; flock(seg.fd, LOCK_EX | LOCK_NB) != 0; ++waited_ms) {
    if (errno != EWOULDBLOCK && errno != EINTR) fail("cannot lock the virtual board " + shm_path(name), errno);
    if (waited_ms >= kHoldLimitSeconds * 1000) {
      const std::string what = "is being made by a program that has not finished in " +
                               std::to_string(kHoldLimitSeconds) + " seconds (stopped, or in a debugger)";
      throw Refused("the virtual board " + shm_path(name) + " " + what + "; " + reset_advice(port),
                    "the old one " + what);
    }
    usleep(1000);
  }
}

// A board as one program has it mapped: the port and the shared memory's name
// it was attached by, which no damage to the memory can change.
struct Mapped {
  std::uint16_t port = 0;
  std::string name;
  std::string memory;  // its path, /dev/shm + name, made once: an operation allocates nothing
  BoardState* s = nullptr;
  int guard = -1;  // its slot among the guarded ranges
};

// The board's memory is damaged: only a board made anew helps.
class Damaged : public Mendable {
 public:
  using Mendable::Mendable;
};

[[noreturn]] void damaged(const Mapped& b, std::string what) {
  if (buslock::memory_cut(b.guard)) what = "it was cut short, as truncate does, while this program used it";
  // The port and name are the ones this program attached by, not what the
  // (damaged) memory holds.
  throw Damaged("cannot use the virtual board " + b.name + ": its memory is damaged (" + what + "); run " +
                    "'korvasim --port " + std::to_string(b.port) +
                    " reset' to make it anew, then start its programs again",
                "the old one's memory was damaged (" + what + ")");
}

// What the system tells of the process whose thread `tid` is: its pid, name and
// whether it is stopped ("4242 (light_meter, stopped)"), or nothing when it no
// longer runs or does not have the board `path` open (a lock word that names
// it is then damage, not a holder).
std::optional<std::string> process_text(pid_t tid, const std::string& path, bool* stopped) {
  const std::optional<buslock::Holder> holder = buslock::describe_process(tid);
  if (!holder || !buslock::maps_memory(tid, path)) return std::nullopt;
  *stopped = holder->stopped && !holder->traced;
  return holder->text;
}

// How long a program waits for the board's lock before it looks at the holder.
constexpr long kLookAtHolderNs = 50'000'000;

// A held lock whose word names a live process that does not have the board open.
std::optional<std::string> stranger_holder(const pthread_mutex_t& m, const std::string& path) {
  const unsigned word = buslock::robust_mutex_word(m);
  const auto tid = static_cast<pid_t>(word & FUTEX_TID_MASK);
  bool stopped = false;
  if (tid == 0 || (word & FUTEX_OWNER_DIED) != 0 || process_text(tid, path, &stopped) ||
      buslock::robust_mutex_word(m) != word)
    return std::nullopt;
  return "its lock word names thread " + std::to_string(tid) + ", which does not exist or does not have the board open";
}

// The board's lock has been held past the hold limit.
class BoardHeld : public Mendable {
 public:
  using Mendable::Mendable;
};

[[noreturn]] void held(const Mapped& b) {
  // A robust mutex keeps its holder's thread id in its futex word: that is
  // where the kernel looks for it when the holder dies.
  const pid_t tid = buslock::robust_mutex_holder(&b.s->mutex);
  bool stopped = false;
  const std::optional<std::string> holder =
      tid > 0 ? process_text(tid, shm_path(b.name), &stopped) : std::nullopt;
  const std::string reset = "run 'korvasim --port " + std::to_string(b.port) + " reset'";
  const std::string waited = std::to_string(kHoldLimitSeconds) + " seconds";
  if (!holder) {
    throw BoardHeld("cannot lock the virtual board " + b.name + ": its lock has been held for " + waited +
                        " by thread " + std::to_string(tid) +
                        ", which does not exist or does not have the board open, so its memory is damaged; " + reset +
                        " to make it anew, then start its programs again",
                    "the old one's lock was held by a thread that does not have it open");
  }
  const std::string pid = holder->substr(0, holder->find(' '));
  throw BoardHeld("the virtual board " + b.name + " is held by process " + *holder +
                      ": it took the board's lock and has not let it go for " + waited + ". " +
                      (stopped ? "Let it go on (kill -CONT " + pid + ") or end it, or " : "End it, or ") + reset +
                      " to make the board anew beside it (its programs must then be started again)",
                  "the old one was held by process " + *holder);
}

// Holds the board's mutex for one operation. An operation holds it for well
// under a microsecond; a holder that keeps it past the hold limit is named in
// the error.
class Locked {
 public:
  explicit Locked(const Mapped& b) : m_(&b.s->mutex) {
    if (const auto damage = lock_damage(*m_)) damaged(b, *damage);
    buslock::take_over_from_vanished_holder(m_);  // a dead owner the kernel could not mark
    int r = pthread_mutex_trylock(m_);
    if (r == EBUSY) {
      if (const auto damage = lock_damage(*m_)) damaged(b, *damage);
      timespec start{};
      clock_gettime(CLOCK_MONOTONIC, &start);
      // A holder has the lock for well under a microsecond: one that still has
      // it after a short wait is looked at, and a word naming a process without
      // the board open is damage, told at once rather than at the hold limit.
      timespec deadline = start;
      deadline.tv_nsec += kLookAtHolderNs;
      if (deadline.tv_nsec >= 1'000'000'000) {
        deadline.tv_nsec -= 1'000'000'000;
        ++deadline.tv_sec;
      }
      r = pthread_mutex_clocklock(m_, CLOCK_MONOTONIC, &deadline);
      if (r == ETIMEDOUT && buslock::take_over_from_vanished_holder(m_)) r = pthread_mutex_trylock(m_);
      if (r == ETIMEDOUT) {
        if (const auto damage = stranger_holder(*m_, shm_path(b.name))) damaged(b, *damage);
        deadline = start;
        deadline.tv_sec += kHoldLimitSeconds;
        r = pthread_mutex_clocklock(m_, CLOCK_MONOTONIC, &deadline);
        if (r == ETIMEDOUT) held(b);
      }
    }
    if (r == EOWNERDEAD) {
      // The last holder died mid-operation. Its half-done update is still a
      // state the model copes with, so the board simply goes on.
      pthread_mutex_consistent(m_);
    } else if (r != 0) {
      if (r == ENOTRECOVERABLE) {
        // So that the next program is told the same at once, not after the
        // hold limit.
        buslock::clear_own_word_of_unrecoverable(m_);
      }
      // The port and name are the ones this program attached by, not what the
      // (damaged) memory holds.
      throw UnusableLock("cannot lock the virtual board " + b.name + "; run 'korvasim --port " +
                             std::to_string(b.port) + " reset' to make it anew, then start its programs again: " +
                             std::strerror(r),
                         "the old one's lock could not be taken");
    }
  }
  ~Locked() { pthread_mutex_unlock(m_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pthread_mutex_t* m_;
};

// The bus has been held past the hold limit by one program's operation.
[[noreturn]] void bus_held(const Mapped& b) {
  const pid_t tid = buslock::robust_mutex_holder(&b.s->bus);
  const std::optional<buslock::Holder> holder = tid > 0 ? buslock::describe_process(tid) : std::nullopt;
  if (!holder) {
    throw BoardHeld("cannot take the bus of the virtual board " + b.name + ": it has been held for " +
                        std::to_string(kHoldLimitSeconds) + " seconds by a thread that does not exist (" +
                        std::to_string(tid) + "), so its memory is damaged; run 'korvasim --port " +
                        std::to_string(b.port) + " reset' to make it anew, then start its programs again",
                    "the old one's bus was held by a thread that does not exist");
  }
  throw BoardHeld("the bus of the virtual board " + b.name + " is in use: " + buslock::held_text(holder),
                  "the old one's bus was held by process " + holder->text);
}

BusLines lines_of(const BoardState& s) { return BusLines{s.sda != 0, s.scl != 0}; }

// Called with the lock held, after every port access.
void log_lines(BoardState& s) {
  s.line_log[s.accesses % Board::kLineLogSize] = {s.sda != 0, s.scl != 0};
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

struct Board::Impl : Mapped {

  ~Impl() {
    const bool cut = buslock::memory_cut(guard);
    buslock::unguard_memory(guard);
    // A cut board's zeros stay mapped: the thread's robust-lock list may still
    // point into them. So does a board one of whose locks this thread holds.
    if (s && !cut && !buslock::held_locks_reach(s, sizeof(BoardState))) munmap(s, sizeof(BoardState));
  }

  // Fails when the board's memory was cut short under this program.
  void check_intact() const {
    if (buslock::memory_cut(guard)) damaged(*this, "");
  }

  // Called before each operation: the board it is to work on, which is the new
  // one under the same name where korvasim reset has made the board anew.
  Mapped& enter() {
    check_intact();
    if (s->ready.load(std::memory_order_acquire) == kStateMoved) {
      Board renewed(port);
      std::swap(static_cast<Mapped&>(*this), static_cast<Mapped&>(*renewed.impl_));
    }
    return *this;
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
  impl_->name = board_name(port);
  impl_->memory = shm_path(impl_->name);
  const std::string& name = impl_->name;
  Segment seg;
  open_segment(seg, name, port);
  // Whoever holds the file lock makes or checks the board; the others wait the
  // few microseconds that takes. A crash releases the lock with the process.
  take_file_lock(seg, name, port);
  struct stat st {};
  if (fstat(seg.fd, &st) != 0) fail("cannot examine the virtual board " + shm_path(name), errno);
  if (st.st_size == 0) {
    // Just made, here or by a program that died before it was done. The memory
    // is reserved now, so that a full /dev/shm is this error and not a SIGBUS at
    // the first access to a page that has none.
    const int err = posix_fallocate(seg.fd, 0, sizeof(BoardState));
    if (err != 0) {
      shm_unlink(name.c_str());
      throw std::system_error(err, std::generic_category(),
                              "cannot make the virtual board " + shm_path(name) + ": /dev/shm has no room for its " +
                                  std::to_string(sizeof(BoardState) / 1024 + 1) +
                                  " KiB; free some space there (df -h /dev/shm shows it) and start the program again");
    }
  } else if (st.st_size != static_cast<off_t>(sizeof(BoardState))) {
    refuse(name, port, st, "holds " + std::to_string(st.st_size) + " bytes, not the " +
                               std::to_string(sizeof(BoardState)) +
                               " of this version's board: another version of korvasim made it");
  }
  void* map = mmap(nullptr, sizeof(BoardState), PROT_READ | PROT_WRITE, MAP_SHARED, seg.fd, 0);
  if (map == MAP_FAILED) fail("cannot map the virtual board " + shm_path(name), errno);
  impl_->guard = buslock::guard_memory(map, sizeof(BoardState));
  auto* s = static_cast<BoardState*>(map);
  impl_->s = s;
  if (!compatible(s)) initialise(s, port);  // new, or its maker died half-way
  // The mapping holds the open file, so closing alone would keep the lock.
  flock(seg.fd, LOCK_UN);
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
  {
    Locked lock(impl_->enter());
    BoardState* s = impl_->s;
    model::write_register(*s, offset, value);
    log_lines(*s);
    if (after) *after = lines_of(*s);
  }
  impl_->check_intact();
}

std::uint8_t Board::port_in(std::uint16_t address, BusLines* after) {
  const unsigned offset = impl_->offset_of(address);
  std::uint8_t value = 0;
  {
    Locked lock(impl_->enter());
    BoardState* s = impl_->s;
    if (after) *after = lines_of(*s);
    log_lines(*s);
    value = model::read_register(*s, offset);
  }
  impl_->check_intact();  // a value read from zeros is no reading
  return value;
}

void Board::take_bus() {
  Mapped& b = impl_->enter();
  std::string damage;
  const int r = buslock::take_bus_mutex(&b.s->bus, b.memory, &damage);
  if (!damage.empty()) damaged(b, "the bus lock: " + damage);
  if (r == ETIMEDOUT) bus_held(*impl_);
  if (r != 0) {
    throw UnusableLock("cannot take the bus of the virtual board " + impl_->name + "; run 'korvasim --port " +
                           std::to_string(impl_->port) +
                           " reset' to make it anew, then start its programs again: " + std::strerror(r),
                       "the old one's bus could not be taken");
  }
}

void Board::give_bus() { pthread_mutex_unlock(&impl_->s->bus); }

void Board::set_input(Input input, std::uint8_t count) {
  const int i = checked_input(input);
  Locked lock(impl_->enter());
  model::set_input(*impl_->s, i, count);
}

std::uint8_t Board::input_setting(Input input) const {
  const int i = checked_input(input);
  Locked lock(impl_->enter());
  return impl_->s->input[i].count;
}

std::uint8_t Board::input_now(Input input) const {
  const int i = checked_input(input);
  Locked lock(impl_->enter());
  return model::input_at(*impl_->s, i, model::monotonic_ns());
}

void Board::set_waveform(Input input, Waveform wave) {
  const int i = checked_input(input);
  Locked lock(impl_->enter());
  model::set_waveform(*impl_->s, i, wave, model::monotonic_ns());
}

Waveform Board::waveform(Input input) const {
  const int i = checked_input(input);
  Locked lock(impl_->enter());
  return model::waveform(impl_->s->input[i]);
}

void Board::wire(Input input, Wire wire) {
  const int i = checked_input(input);
  checked_chip(wire.chip);
  if (!(wire.rc_s >= 0.0) || !std::isfinite(wire.rc_s)) {
    throw std::out_of_range("a wire's time constant is 0 (direct) or a positive number of seconds, not " +
                            std::to_string(wire.rc_s));
  }
  Locked lock(impl_->enter());
  model::connect_wire(*impl_->s, i, wire, model::monotonic_ns());
}

bool Board::unwire(Input input) {
  const int i = checked_input(input);
  Locked lock(impl_->enter());
  const bool had = impl_->s->input[i].wired != 0;
  model::disconnect_wire(*impl_->s, i);
  return had;
}

std::optional<Wire> Board::wire_of(Input input) const {
  const int i = checked_input(input);
  Locked lock(impl_->enter());
  const InputState& in = impl_->s->input[i];
  if (!in.wired) return std::nullopt;
  return model::wire_of(in);
}

std::uint8_t Board::output(int chip) const {
  const int c = checked_chip(chip);
  Locked lock(impl_->enter());
  return impl_->s->chip[c].dac;
}

bool Board::output_enabled(int chip) const {
  const int c = checked_chip(chip);
  Locked lock(impl_->enter());
  return (impl_->s->chip[c].control & 0x40) != 0;
}

void Board::set_absent(int chip, bool absent) {
  const int c = checked_chip(chip);
  Locked lock(impl_->enter());
  model::set_absent(*impl_->s, c, absent);
}

bool Board::absent(int chip) const {
  const int c = checked_chip(chip);
  Locked lock(impl_->enter());
  return impl_->s->chip[c].absent != 0;
}

void Board::set_sda_held_low(bool held) {
  Locked lock(impl_->enter());
  model::set_sda_held_low(*impl_->s, held);
}

bool Board::sda_held_low() const {
  Locked lock(impl_->enter());
  return impl_->s->sda_held_low != 0;
}

bool Board::sda() const { return lines().sda; }
bool Board::scl() const { return lines().scl; }

BusLines Board::lines() const {
  Locked lock(impl_->enter());
  return lines_of(*impl_->s);
}

std::uint64_t Board::transactions() const {
  Locked lock(impl_->enter());
  return impl_->s->starts;
}

Board::LineLog Board::line_log(std::uint64_t from) const {
  Locked lock(impl_->enter());
  const BoardState& s = *impl_->s;
  const std::uint64_t oldest = s.accesses > kLineLogSize ? s.accesses - kLineLogSize : 0;
  LineLog log;
  log.first = std::clamp(from, oldest, s.accesses);
  log.lines.reserve(s.accesses - log.first);
  for (std::uint64_t n = log.first; n < s.accesses; ++n) {
    const auto& entry = s.line_log[n % kLineLogSize];
    log.lines.push_back(BusLines{entry.sda != 0, entry.scl != 0});
  }
  return log;
}

bool Board::converter_pulls_sda(int chip) const {
  const int c = checked_chip(chip);
  Locked lock(impl_->enter());
  return impl_->s->chip[c].pulls_sda != 0 && impl_->s->chip[c].absent == 0;
}

namespace {

// Sends the programs attached to the board `s`, whose name now leads to a new
// board, over to that one at their next operation (Board::Impl::enter).
void mark_moved(BoardState* s) {
  std::uint32_t ready = kStateReady;
  s->ready.compare_exchange_strong(ready, kStateMoved, std::memory_order_acq_rel);
}

// What was wrong with an old board of the caller's, judged from its memory
// without taking its lock; nothing when it was a sound board at rest.
std::optional<std::string> old_board_trouble(const Mapped& old) {
  const BoardState* s = old.s;
  if (!compatible(s)) return "the old one was never finished or is of another version";
  static const int bus_kind = buslock::mutex_kind_made_by(buslock::init_bus_mutex);
  for (const auto& damage : {lock_damage(s->mutex), buslock::robust_mutex_damage(s->bus, bus_kind)})
    if (damage) return "the old one's memory was damaged (" + *damage + ")";
  if (const auto damage = stranger_holder(s->mutex, shm_path(old.name)))
    return "the old one's memory was damaged (" + *damage + ")";
  if (buslock::robust_mutex_unrecoverable(s->mutex))
    return std::string("the old one's lock could not be taken");
  // A port access holds the lock for well under a microsecond: a lock word that
  // stays the same for 10 ms is held by a program that does not go on.
  const unsigned word = buslock::robust_mutex_word(s->mutex);
  for (int ms = 0; word != 0 && ms < 10; ++ms) {
    usleep(1000);
    if (buslock::robust_mutex_word(s->mutex) != word) return std::nullopt;
  }
  if (word == 0) return std::nullopt;
  bool stopped = false;
  const auto tid = static_cast<pid_t>(word & FUTEX_TID_MASK);
  const auto holder = tid > 0 ? process_text(tid, shm_path(old.name), &stopped) : std::nullopt;
  return holder ? "the old one was held by process " + *holder
                : std::string("the old one's lock was held by a thread that does not have it open");
}

}  // namespace

std::optional<std::string> Board::reset() {
  try {
    Locked lock(impl_->enter());
    model::power_on(*impl_->s);
    return std::nullopt;
  } catch (const Mendable& e) {  // the lock damaged, or held past the limit
    const std::uint16_t port = impl_->port;
    remove_board(port);
    BoardState* old = impl_->s;
    Board renewed(port);
    mark_moved(old);
    *this = std::move(renewed);
    return e.why();
  }
}

std::optional<std::string> reset_board(std::uint16_t port) {
  const std::string name = board_name(port);
  // The name is removed before anything in the object under it is read: whatever
  // its memory holds cannot stop the reset. What the object was is judged from
  // its file status, and from its memory only after that.
  Segment old;
  old.fd = shm_open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
  struct stat st {};
  const bool found = lstat(shm_path(name).c_str(), &st) == 0;
  std::optional<std::string> why;
  if (found) {
    try {
      check_own(name, port, st);
      if (st.st_size != static_cast<off_t>(sizeof(BoardState)))
        why = "the old one holds " + std::to_string(st.st_size) + " bytes, not the " +
              std::to_string(sizeof(BoardState)) + " of this version's board: another version of korvasim made it";
    } catch (const Refused& e) {
      why = e.why();
    }
  }
  if (shm_unlink(name.c_str()) != 0 && errno != ENOENT) {
    const int err = errno;
    Board::attach(port);  // another user's object: refused with whose it is and who may remove it
    fail("cannot remove the virtual board " + shm_path(name), err);
  }
  Board renewed = Board::attach(port);
  struct stat opened {};
  if (!why && old.fd >= 0 && fstat(old.fd, &opened) == 0 && opened.st_ino == st.st_ino) {
    // The caller's own board of this version: say what was wrong with it, and
    // send the programs still on it over to the new one.
    void* map = mmap(nullptr, sizeof(BoardState), PROT_READ | PROT_WRITE, MAP_SHARED, old.fd, 0);
    if (map != MAP_FAILED) {
      const Mapped mapped{port, name, shm_path(name), static_cast<BoardState*>(map),
                          buslock::guard_memory(map, sizeof(BoardState))};
      why = old_board_trouble(mapped);
      if (!buslock::memory_cut(mapped.guard)) mark_moved(mapped.s);
      const bool cut = buslock::memory_cut(mapped.guard);
      buslock::unguard_memory(mapped.guard);
      if (!cut) munmap(map, sizeof(BoardState));
    }
  }
  return why;
}

}  // namespace korva::sim
