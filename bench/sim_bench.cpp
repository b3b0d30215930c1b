// One port access on the virtual board, the driver's 251-turn read wait, and a
// channel scan through the driver (KORVA_Write, AD_Read, three AD_Next, AD_Last:
// 505 port accesses and 40 waits). After the runs, the driver's own share of a
// scan: (scan - 505 x access - 40 x wait) / scan, and what the same scan costs
// on a real parallel port at about 1 us per access.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "board_bench.h"
#include "korva/portio.h"

namespace {

using korva::bench::fastest;
using korva::bench::kBase;

constexpr double kScanAccesses = 505;
constexpr double kScanWaits = 40;
constexpr double kHardwareAccessNs = 1000;

// A line change as the driver makes it: read the control register, write it
// back with one bit changed. Two port accesses per call.
void BM_PortAccess(benchmark::State& state) {
  korva::bench::use_private_board();
  std::uint8_t scl = 0;
  for (auto _ : state) {
    const std::uint8_t r = PortIn(kBase + 2);
    scl ^= 0x02;
    PortOut(kBase + 2, static_cast<std::uint8_t>((r & 0xFD) | scl));
  }
  state.SetItemsProcessed(2 * state.iterations());
  state.counters["ns_per_access"] =
      benchmark::Counter(2 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PortAccess)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

// The wait before each sampled read bit, made the way the driver makes it: a
// volatile counter the compiler may not drop or shorten.
void BM_ReadWait(benchmark::State& state) {
  for (auto _ : state) {
    volatile std::uint32_t turns = 0;
    while (turns < 251) turns = turns + 1;
  }
}
BENCHMARK(BM_ReadWait)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

void BM_Scan(benchmark::State& state) {
  korva::bench::use_private_board();
  for (auto _ : state) korva::bench::scan_chip0(state);
}
BENCHMARK(BM_Scan)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

}  // namespace

int main(int argc, char** argv) {
  return korva::bench::run_with_summary(argc, argv, [](const std::map<std::string, double>& ns) {
    if (!ns.count("BM_PortAccess") || !ns.count("BM_ReadWait") || !ns.count("BM_Scan")) return;
    const double access = ns.at("BM_PortAccess") / 2;
    const double wait = ns.at("BM_ReadWait");
    const double scan = ns.at("BM_Scan");
    const double own = scan - kScanAccesses * access - kScanWaits * wait;
    std::printf("\nport access %.1f ns, read wait %.1f ns, scan %.0f ns\n", access, wait, scan);
    std::printf("driver's own share of a scan: %.0f ns, %.1f %% (goal below 10 %%)\n", own, 100 * own / scan);
    std::printf("the same scan on a parallel port at %.0f us per access: %.0f us\n", kHardwareAccessNs / 1000,
                (kScanAccesses * kHardwareAccessNs + kScanWaits * wait) / 1000);
  });
}
