// One port access on the virtual board, the driver's 251-turn read wait, and a
// channel scan through the driver (KORVA_Write, AD_Read, three AD_Next, AD_Last:
// 505 port accesses and 40 waits). After the runs, the driver's own share of a
// scan: (scan - 505 x access - 40 x wait) / scan, and what the same scan costs
// on a real parallel port at about 1 us per access.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "korva/korva_i2c.h"
#include "korva/portio.h"
#include "korva/sim/board.h"

namespace {

constexpr std::uint16_t kBase = 888;
constexpr double kScanAccesses = 505;
constexpr double kScanWaits = 40;
constexpr double kHardwareAccessNs = 1000;

// A board of the benchmark's own.
struct PrivateBoard {
  PrivateBoard() {
    setenv("KORVASIM_INSTANCE", ("bench-sim-" + std::to_string(getpid())).c_str(), 1);
    korva::sim::remove_board(kBase);
  }
  ~PrivateBoard() { korva::sim::remove_board(kBase); }
};
PrivateBoard& private_board() {
  static PrivateBoard board;
  return board;
}

// Each benchmark is repeated and its fastest run kept: on a busy machine the
// others only add time that is not the board's or the driver's.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// A line change as the driver makes it: read the control register, write it
// back with one bit changed. Two port accesses per call.
void BM_PortAccess(benchmark::State& state) {
  private_board();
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
  private_board();
  korva::sim::Board::attach(kBase).set_input(korva::sim::Input::Light, 123);
  for (auto _ : state) {
    KORVA_Write(kBase, 0, 0x44);
    AD_Read(kBase, 0);
    std::uint8_t v[4];
    for (int i = 0; i < 3; ++i) v[i] = AD_Next(kBase, 0);
    v[3] = AD_Last(kBase, 0);
    benchmark::DoNotOptimize(v);
    if (v[1] != 123) state.SkipWithError("the scan read a wrong count");
  }
}
BENCHMARK(BM_Scan)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);

// Shows the runs as usual and keeps each benchmark's CPU time per iteration in
// ns: the fastest of its repetitions, or the single run when repeated once.
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool best = r.run_type == Run::RT_Aggregate && r.aggregate_name == "min";
      if (best || (r.run_type == Run::RT_Iteration && !ns.count(r.run_name.function_name))) {
        ns[r.run_name.function_name] = r.GetAdjustedCPUTime() * to_ns(r.time_unit);
      }
    }
  }
  std::map<std::string, double> ns;

 private:
  static double to_ns(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kSecond: return 1e9;
      default: return 1.0;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& ns = reporter.ns;
  if (ns.count("BM_PortAccess") && ns.count("BM_ReadWait") && ns.count("BM_Scan")) {
    const double access = ns.at("BM_PortAccess") / 2;
    const double wait = ns.at("BM_ReadWait");
    const double scan = ns.at("BM_Scan");
    const double own = scan - kScanAccesses * access - kScanWaits * wait;
    std::printf("\nport access %.1f ns, read wait %.1f ns, scan %.0f ns\n", access, wait, scan);
    std::printf("driver's own share of a scan: %.0f ns, %.1f %% (goal below 10 %%)\n", own, 100 * own / scan);
    std::printf("the same scan on a parallel port at %.0f us per access: %.0f us\n", kHardwareAccessNs / 1000,
                (kScanAccesses * kHardwareAccessNs + kScanWaits * wait) / 1000);
  }
  benchmark::Shutdown();
  return 0;
}
