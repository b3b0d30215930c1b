// Programs sharing one virtual board. The cost of an operation's bounds: the bus
// taken and given once (the board's mutex), and a scan of chip 0 made one
// operation against the same scan with each driver call its own. Then scans at
// full speed: this program alone, and beside two other programs doing the same
// (forked, each with the board attached anew), with each program's scans a
// second.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "board_bench.h"
#include "korva/bus_operation.h"

namespace {

using korva::bench::fastest;
using korva::bench::kBase;

// Taking the bus and giving it up, with nobody else waiting.
void BM_BusTakeAndGive(benchmark::State& state) {
  korva::bench::use_private_board();
  korva::sim::Board board = korva::sim::Board::attach(kBase);
  for (auto _ : state) {
    board.take_bus();
    board.give_bus();
  }
}
BENCHMARK(BM_BusTakeAndGive)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

// The scan as the board control makes it: one operation.
void scan_as_one_operation(benchmark::State& state) {
  korva_bus_begin();
  korva::bench::scan_chip0(state);
  korva_bus_end();
}

void BM_ScanOneOperation(benchmark::State& state) {
  korva::bench::use_private_board();
  for (auto _ : state) scan_as_one_operation(state);
}
BENCHMARK(BM_ScanOneOperation)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

// The same scan with each of its six driver calls an operation of its own.
void BM_ScanSixOperations(benchmark::State& state) {
  korva::bench::use_private_board();
  for (auto _ : state) korva::bench::scan_chip0(state);
}
BENCHMARK(BM_ScanSixOperations)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

// Scans a second of this program, and of `others` more programs scanning the
// same board at full speed meanwhile (their mean).
void ScanBeside(benchmark::State& state, int others) {
  korva::bench::use_private_board();
  auto* counts = static_cast<std::atomic<long>*>(
      mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  std::vector<pid_t> children;
  for (int i = 0; i < others; ++i) {
    new (&counts[i]) std::atomic<long>(0);
    const pid_t child = fork();
    if (child == 0) {
      for (;;) {
        scan_as_one_operation(state);
        counts[i].fetch_add(1, std::memory_order_relaxed);
      }
    }
    children.push_back(child);
  }
  for (int i = 0; i < others; ++i)
    while (counts[i].load() == 0) usleep(100);
  long before[8] = {};
  for (int i = 0; i < others; ++i) before[i] = counts[i].load();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) scan_as_one_operation(state);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long theirs = 0;
  for (int i = 0; i < others; ++i) theirs += counts[i].load() - before[i];
  for (pid_t child : children) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  munmap(counts, 4096);
  state.counters["scans_per_s"] = static_cast<double>(state.iterations()) / seconds;
  if (others > 0) state.counters["each_other_per_s"] = static_cast<double>(theirs) / others / seconds;
}

void BM_ScansAlone(benchmark::State& state) { ScanBeside(state, 0); }
BENCHMARK(BM_ScansAlone)->UseRealTime()->MinTime(1.0);

void BM_ScansBesideTwoOthers(benchmark::State& state) { ScanBeside(state, 2); }
BENCHMARK(BM_ScansBesideTwoOthers)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  return korva::bench::run_with_summary(argc, argv, [](const std::map<std::string, double>& ns) {
    if (!ns.count("BM_BusTakeAndGive") || !ns.count("BM_ScanOneOperation") || !ns.count("BM_ScanSixOperations"))
      return;
    const double bus = ns.at("BM_BusTakeAndGive");
    const double one = ns.at("BM_ScanOneOperation");
    std::printf("\nthe bus taken and given: %.0f ns, %.2f %% of a scan made one operation (%.0f ns)\n", bus,
                100 * bus / one, one);
    std::printf("the same against a scan on a parallel port (about 505 us): %.3f %%\n", 100 * bus / 505e3);
    std::printf("a scan of six operations: %.0f ns\n", ns.at("BM_ScanSixOperations"));
  });
}
