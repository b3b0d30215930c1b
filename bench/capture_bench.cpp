// The capture library's speed.
//
// bench_capture, on the virtual board: the held read of one input through the
// library, in process and as `korvactl capture --rate max` beside `korvactl
// watch --interval 0` (a reading per call of the board control), in the same
// run; and a paced capture at 1000 samples a second for 60 s (missed points, how
// close each sample is to its grid time) and at 100 samples a second (CPU).
//
// bench_capture_overhead (KORVA_ZERO_COST_PORT), on a libio.so whose accesses
// cost nothing: the library's time per held sample beside the driver's own calls
// for one byte (I2C_ReadByte and I2C_MACK), and the port accesses each takes,
// from which the summary works out the rates on a real port and on an adapter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "board_bench.h"
#include "korva/capture/capture.h"
#include "korva/korva_i2c.h"

namespace kcap = korva::capture;
using korva::bench::private_environment;

namespace {

constexpr std::uint64_t kHeldSamples = 100'000;

// Samples a second of one held capture of `samples` samples of v.
double held_rate(std::uint64_t samples) {
  kcap::Settings s;
  s.inputs = {3};
  s.count = samples;
  kcap::Capture c(s);
  const auto start = std::chrono::steady_clock::now();
  c.run([](const kcap::Block& b) { benchmark::DoNotOptimize(b.counts.data()); });
  return static_cast<double>(samples) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One held capture of 100,000 samples; time per sample.
void BM_HeldSample(benchmark::State& state) {
  private_environment();
  for (auto _ : state) benchmark::DoNotOptimize(held_rate(kHeldSamples));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kHeldSamples));
  state.counters["ns_per_sample"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kHeldSamples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeldSample)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", korva::bench::fastest);

#ifdef KORVA_ZERO_COST_PORT

extern "C" unsigned long long korva_bench_port_accesses;

constexpr std::uint32_t kPort = 888;

// The driver's calls for one held byte: the bytes the library reads, without it.
void BM_DriverByte(benchmark::State& state) {
  I2C_Start(kPort);
  for (auto _ : state) {
    benchmark::DoNotOptimize(I2C_ReadByte(kPort));
    I2C_MACK(kPort);
  }
  I2C_Stop(kPort);
  state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DriverByte)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", korva::bench::fastest);

// Port accesses of one call of `body`.
template <class Body>
double accesses_of(Body body, double per) {
  const unsigned long long before = korva_bench_port_accesses;
  body();
  return static_cast<double>(korva_bench_port_accesses - before) / per;
}

void summary(const std::map<std::string, double>& ns) {
  if (!ns.count("BM_HeldSample") || !ns.count("BM_DriverByte")) return;
  const double per_sample = ns.at("BM_HeldSample") / static_cast<double>(kHeldSamples);
  const double per_byte = ns.at("BM_DriverByte");
  const double held = accesses_of([] { held_rate(10'000); }, 10'000);
  const double scan = accesses_of(
      [] {
        KORVA_Write(kPort, 0, 0x44);
        AD_Read(kPort, 0);
        for (int i = 0; i < 3; ++i) AD_Next(kPort, 0);
        AD_Last(kPort, 0);
      },
      1);
  std::printf("\nOn a port that costs nothing (CPU time, fastest of 5):\n");
  std::printf("  the driver's calls for one byte:   %7.1f ns\n", per_byte);
  std::printf("  a held sample through the library: %7.1f ns (%+.1f %%)\n", per_sample,
              (per_sample / per_byte - 1) * 100);
  std::printf("Port accesses: %.2f a held sample, %.0f a reading through the control (a scan of chip 0)\n", held,
              scan);
  std::printf("Expected on a real port at 1 us an access (plus the CPU time above):\n");
  const double port_held = 1e9 / (held * 1000.0 + per_sample);
  const double port_scan = 1e9 / (scan * 1000.0);
  std::printf("  held read: %.0f samples/s; a reading per call: %.0f/s (%.1f times fewer)\n", port_held, port_scan,
              port_held / port_scan);
  // On an adapter every byte is nine clocks; a block of B samples adds the
  // address, control byte, address again and the byte from before (4 bytes)
  // and about three clocks of start, repeated start and stop.
  const double block = 256;
  for (double hz : {100e3, 400e3}) {
    const double clocks = 9 * (block + 4) + 3;
    std::printf("Expected on an I2C adapter at %.0f kHz: %.0f samples/s (blocks of %.0f, before the bridge's own "
                "latency per transfer)\n",
                hz / 1e3, hz * block / clocks, block);
  }
}

#else  // the virtual board

// A tool's lines a second: `args` under korvasim run, its output thrown away.
double lines_per_second(const std::string& args, double lines) {
  const std::string command =
      std::string(KORVA_KORVASIM) + " run -- " + KORVA_KORVACTL + " " + args + " > /dev/null";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return 0.0;
  return lines / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best lines a second of each tool, for the summary.
std::map<std::string, double> g_lines;

// A korvactl command's lines a second, the best of the runs kept under `name`.
void tool_lines(benchmark::State& state, const char* name, const std::string& args, double lines) {
  private_environment();
  double rate = 0;
  for (auto _ : state) rate = lines_per_second(args, lines);
  state.counters["lines_per_s"] = rate;
  g_lines[name] = std::max(g_lines[name], rate);
}

void BM_KorvactlWatch(benchmark::State& state) {
  tool_lines(state, "watch", "watch --interval 0 --count 20000 v", 20000);
}
BENCHMARK(BM_KorvactlWatch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_KorvactlCapture(benchmark::State& state) {
  tool_lines(state, "capture", "capture --rate max --count 200000 v", 200000);
}
BENCHMARK(BM_KorvactlCapture)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Paced {
  std::uint64_t samples = 0, missed = 0, within_1ms = 0;
  double cpu_share = 0;
};
std::map<double, Paced> g_paced;

// A paced capture of v: missed points, samples within 1 ms of their grid time
// (counted from the first sample's), and the CPU share of a core.
void BM_Paced(benchmark::State& state) {
  private_environment();
  const double rate = static_cast<double>(state.range(0));
  const double seconds = static_cast<double>(state.range(1));
  Paced p;
  for (auto _ : state) {
    kcap::Settings s;
    s.inputs = {3};
    s.rate = rate;
    s.duration_s = seconds;
    kcap::Capture c(s);
    std::uint64_t missed = 0;
    const double cpu = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    const kcap::Summary sum = c.run([&](const kcap::Block& b) {
      missed += b.missed;
      for (std::size_t k = 0; k < b.samples; ++k) {
        const double grid = static_cast<double>(b.first + k + missed) / rate;
        if (std::abs(b.t[k] - grid) <= 1e-3) ++p.within_1ms;
      }
    });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    p.samples = sum.samples;
    p.missed = sum.missed;
    p.cpu_share = (cpu_seconds() - cpu) / wall;
  }
  g_paced[rate] = p;
  state.counters["missed"] = static_cast<double>(p.missed);
  state.counters["within_1ms_pct"] = 100.0 * static_cast<double>(p.within_1ms) / static_cast<double>(p.samples);
  state.counters["cpu_pct"] = 100.0 * p.cpu_share;
}
BENCHMARK(BM_Paced)->Args({1000, 60})->Args({100, 20})->Unit(benchmark::kSecond)->Iterations(1);

void summary(const std::map<std::string, double>& ns) {
  std::printf("\nOn the virtual board:\n");
  if (ns.count("BM_HeldSample")) {
    std::printf("  held capture in process: %.0f samples/s\n",
                1e9 * static_cast<double>(kHeldSamples) / ns.at("BM_HeldSample"));
  }
  for (const auto& [rate, p] : g_paced) {
    std::printf("  paced at %.0f/s: %llu samples, %llu missed, %.2f %% within 1 ms of the grid, CPU %.2f %% of a core\n",
                rate, static_cast<unsigned long long>(p.samples), static_cast<unsigned long long>(p.missed),
                100.0 * static_cast<double>(p.within_1ms) / static_cast<double>(p.samples), 100.0 * p.cpu_share);
  }
  if (g_lines["watch"] > 0) {
    std::printf("  korvactl watch --interval 0: %.0f lines/s; korvactl capture --rate max: %.0f lines/s (%.1f times)\n",
                g_lines["watch"], g_lines["capture"], g_lines["capture"] / g_lines["watch"]);
  }
}

#endif

}  // namespace

int main(int argc, char** argv) { return korva::bench::run_with_summary(argc, argv, summary); }
