// What the board's benchmarks share: the virtual board of the benchmark's own,
// the board control's scan through whichever libKorva_i2c.so the program links,
// each benchmark repeated and its fastest run kept (on a busy machine the others
// only add time that is not the code's), and a reporter that keeps that time for
// the summary printed after the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "korva/korva_i2c.h"
#include "korva/sim/board.h"
#include "private_environment.h"

namespace korva::bench {

inline constexpr std::uint16_t kBase = 888;
// The count the scan benchmarks set on the light input and check they read.
inline constexpr std::uint8_t kLightCount = 123;

// The benchmark's own board (private_environment()), with kLightCount on the
// light input. Call it at the start of every benchmark that touches the board.
inline void use_private_board() {
  static const bool ready = [] {
    private_environment();
    sim::Board::attach(kBase).set_input(sim::Input::Light, kLightCount);
    return true;
  }();
  (void)ready;
}

// One scan of chip 0 as the board control makes it: KORVA_Write of 0x44,
// AD_Read, three AD_Next, AD_Last. Marks the run failed on a wrong light count.
inline void scan_chip0(benchmark::State& state) {
  KORVA_Write(kBase, 0, 0x44);
  AD_Read(kBase, 0);
  std::uint8_t v[4];
  for (int i = 0; i < 3; ++i) v[i] = AD_Next(kBase, 0);
  v[3] = AD_Last(kBase, 0);
  benchmark::DoNotOptimize(v);
  if (v[1] != kLightCount) state.SkipWithError("the scan read a wrong count");
}

inline double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Shows the runs as usual and keeps each benchmark's CPU time per iteration in
// ns (its wall-clock time where it is measured on the wall clock, UseRealTime:
// work on a thread of its own): the fastest of its repetitions, or the single
// run when repeated once.
class FastestRunReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool best = r.run_type == Run::RT_Aggregate && r.aggregate_name == "min";
      if (best || (r.run_type == Run::RT_Iteration && !ns.count(r.run_name.function_name))) {
        const bool wall = r.run_name.time_type == "real_time";
        ns[r.run_name.function_name] = (wall ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime()) * to_ns(r.time_unit);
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

// The main of a board benchmark: runs the benchmarks asked for, then hands the
// fastest time of each (ns by name) to `summary`, which prints what they mean.
template <class Summary>
int run_with_summary(int argc, char** argv, Summary summary) {
  benchmark::Initialize(&argc, argv);
  FastestRunReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  summary(reporter.ns);
  benchmark::Shutdown();
  return 0;
}

}  // namespace korva::bench
