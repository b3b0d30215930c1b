// The virtual board under any port traffic, with faults switched on and off in
// between: at every access the status register shows the SDA line, a converter
// changes what it drives on SDA only while SCL is low, a line held low or pulled
// by a converter reads low, the data register keeps what was written, and port
// traffic never moves an input's setting. Afterwards, with the faults off, nine
// clocks and a stop bring the bus back, both converters answer a clean scan with
// their inputs and take an output value. The input's operations are those of
// board_traffic.h.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "board_traffic.h"

namespace sim = korva::sim;
using korva::fuzz::kBase;

namespace {
sim::Board* g_board = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A board set of this process's own, removed again at the end.
  const std::string instance = "fuzz-" + std::to_string(getpid());
  setenv("KORVASIM_INSTANCE", instance.c_str(), 1);
  sim::remove_board(kBase);
  g_board = new sim::Board(sim::Board::attach(kBase));
  std::atexit([] { sim::remove_board(kBase); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  g_board->reset();
  korva::fuzz::BoardRun(*g_board, data, size).all();
  return 0;
}
