// The virtual board whose shared memory is scribbled on between port accesses,
// as a program killed half-way through an update, a stray write or another
// program of the user may leave it: whatever bytes the model's state holds, no
// access is undefined behaviour (the sanitizers watch every flag, index and
// count read from the memory), every invariant of the board target holds of
// the states the model makes, the line log gives at most what it holds, and
// once the faults are off and the inputs set, nine clocks and a stop bring the
// bus back to a clean scan.
//
// Input: the board target's operations (board_traffic.h), each preceded by a
// scribble byte S. S = 0 changes nothing. Otherwise the next two bytes (low
// first) give an offset into the model's state (everything after the lock, up
// to the first entries of the line log), and the (S & 7) + 1 bytes after them
// are written there; with bit 3 of S set, the line log is read from as many
// entries back as the two bytes' low ten bits give. An S from 0x10 to 0x1F
// writes into the board's header instead (its state word, magic, layout, size,
// port, its lock and its bus lock, from offset 0): the next operation and the
// taking of the bus then work or report
// the board damaged (an exception, never a signal or an assertion), and a
// damaged board is made anew by a reset, as the panel's reset button does.
#include <sys/mman.h>
#include <unistd.h>
#include <fcntl.h>

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <string>

#include "board_state.h"
#include "board_traffic.h"

namespace sim = korva::sim;
using korva::fuzz::kBase;

namespace {

sim::Board* g_board = nullptr;
sim::BoardState* g_state = nullptr;  // the same board, mapped once more

}  // namespace

void mend();

namespace {

class ScribbledRun : public korva::fuzz::BoardRun {
 public:
  using BoardRun::BoardRun;

 private:
  void between() override {
    const unsigned char s = next();
    if (s == 0) return;
    const unsigned offset = next() | (next() << 8);
    if ((s & 0xF0) == 0x10) {
      scribble_header(s, offset);
      return;
    }
    auto* base = reinterpret_cast<unsigned char*>(&g_state->data);
    auto* end = reinterpret_cast<unsigned char*>(&g_state->line_log[16]);
    const auto size = static_cast<unsigned>(end - base);
    for (unsigned i = 0; i <= (s & 7u); ++i) base[(offset + i) % size] = next();
    settled_ = false;
    read_settings();  // the inputs may hold other counts now
    if (s & 8) {
      // Up to a thousand entries back from the latest (or "from" past it, where
      // the count is smaller): enough to cross wherever a scribbled count puts
      // the log's end, few enough to keep the run fast.
      const std::uint64_t latest = g_state->accesses;
      const sim::Board::LineLog log = b_.line_log(latest - (offset & 0x3FF));
      check(log.lines.size() <= sim::Board::kLineLogSize && log.first + log.lines.size() == latest,
            "the line log does not end at the latest access");
    }
  }

  void scribble_header(unsigned char s, unsigned offset) {
    auto* base = reinterpret_cast<unsigned char*>(g_state);
    const auto size = static_cast<unsigned>(offsetof(sim::BoardState, data));
    for (unsigned i = 0; i <= (s & 7u); ++i) base[(offset + i) % size] = next();
    settled_ = false;
    try {
      (void)b_.lines();
      b_.take_bus();  // as each operation of a program does
      b_.give_bus();
    } catch (const std::exception& e) {
      check(std::string(e.what()).find("virtual board") != std::string::npos,
            "a damaged header gives an error that is not about the board");
      mend();
    }
    read_settings();
  }

  void before_recovery() override {
    // Setting a count makes an input constant, whatever waveform the memory held;
    // a patch wire the scribbles put in is taken out, so that the input reads it.
    for (int i = 0; i < sim::kInputCount; ++i) {
      b_.unwire(static_cast<sim::Input>(i));
      b_.set_input(static_cast<sim::Input>(i), settings_[i]);
    }
  }
};

}  // namespace

namespace {

// Maps the board under its name once more, as the target sees it.
void map_state() {
  if (g_state != nullptr) munmap(g_state, sizeof(sim::BoardState));
  const int fd = shm_open(sim::board_name(kBase).c_str(), O_RDWR, 0);
  void* map = fd < 0 ? MAP_FAILED : mmap(nullptr, sizeof(sim::BoardState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) korva::fuzz::fail("the board's memory cannot be mapped", sim::board_name(kBase));
  close(fd);
  g_state = static_cast<sim::BoardState*>(map);
}

}  // namespace

// A board found damaged is made anew, in new memory.
void mend() {
  g_board->reset();
  map_state();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A board set of this process's own, removed again at the end.
  const std::string instance = "fuzz-scribble-" + std::to_string(getpid());
  setenv("KORVASIM_INSTANCE", instance.c_str(), 1);
  sim::remove_board(kBase);
  g_board = new sim::Board(sim::Board::attach(kBase));
  map_state();
  std::atexit([] { sim::remove_board(kBase); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  mend();
  ScribbledRun(*g_board, data, size).all();
  return 0;
}
