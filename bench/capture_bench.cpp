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
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board_bench.h"
#include "korva/capture/capture.h"
#include "korva/capture/session.h"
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

// One held capture of 100,000 samples; time per sample, on the wall clock: the
// capture's session reads on a thread of its own.
void BM_HeldSample(benchmark::State& state) {
  private_environment();
  for (auto _ : state) benchmark::DoNotOptimize(held_rate(kHeldSamples));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kHeldSamples));
  state.counters["ns_per_sample"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kHeldSamples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeldSample)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", korva::bench::fastest);

// The same held capture through a Session and a listener of its own, with no
// wrapper: the session's thread reads, this one waits.
double session_held_rate(std::uint64_t samples) {
  struct Touch : kcap::Listener {
    void block(const kcap::Block& b) override { benchmark::DoNotOptimize(b.counts.data()); }
  } touch;
  kcap::Session session(kcap::Settings{.inputs = {3}, .count = samples});
  session.add(touch);
  const auto start = std::chrono::steady_clock::now();
  session.start();
  session.wait();
  return static_cast<double>(samples) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_HeldSession(benchmark::State& state) {
  private_environment();
  for (auto _ : state) benchmark::DoNotOptimize(session_held_rate(kHeldSamples));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kHeldSamples));
  state.counters["ns_per_sample"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kHeldSamples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeldSession)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", korva::bench::fastest);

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
BENCHMARK(BM_DriverByte)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", korva::bench::fastest);

// The driver's own held read of the same blocks the library reads (one input,
// 257 bytes a block of 256 samples), per sample: the library without its
// session, trigger and time model.
void BM_DriverBlock(benchmark::State& state) {
  std::uint8_t bytes[257];
  for (auto _ : state) {
    for (std::uint64_t done = 0; done < kHeldSamples; done += 256) {
      benchmark::DoNotOptimize(AD_Block(kPort, 0, 0x43, bytes, sizeof bytes));
    }
  }
  state.counters["ns_per_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kHeldSamples),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DriverBlock)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", korva::bench::fastest);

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
  std::printf("\nOn a port that costs nothing (wall-clock time, fastest of 5):\n");
  std::printf("  the driver's calls for one byte:   %7.1f ns\n", per_byte);
  std::printf("  a held sample through the library: %7.1f ns (%+.1f %%)\n", per_sample,
              (per_sample / per_byte - 1) * 100);
  if (ns.count("BM_DriverBlock") && ns.count("BM_HeldSession")) {
    const double driver = ns.at("BM_DriverBlock") / static_cast<double>(kHeldSamples);
    const double session = ns.at("BM_HeldSession") / static_cast<double>(kHeldSamples);
    std::printf("  the driver's AD_Block, per sample:  %7.1f ns\n", driver);
    std::printf("  a held sample through a Session:   %7.1f ns (%+.1f %% over AD_Block)\n", session,
                (session / driver - 1) * 100);
  }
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
  std::uint64_t samples = 0, missed = 0, late = 0, within_1ms = 0;
  double p99_late_us = 0, max_late_us = 0;
  double cpu_share = 0;
};
std::map<double, Paced> g_paced;

// A paced capture of v: missed points, samples kept late (the library's count:
// more than 1 ms after their grid point), how late each sample's conversion
// lies after its grid point, and the CPU share of a core.
// "Within 1 ms" counts the grid points whose sample was taken within 1 ms of
// them, of all grid points: a point missed or a sample kept late is not.
void BM_Paced(benchmark::State& state) {
  private_environment();
  const double rate = static_cast<double>(state.range(0));
  const double seconds = static_cast<double>(state.range(1));
  Paced p;
  for (auto _ : state) {
    p = Paced{};
    struct Lateness : kcap::Listener {
      explicit Lateness(double rate) : rate(rate) {}
      void block(const kcap::Block& b) override {
        for (std::size_t k = 0; k < b.samples; ++k) t.push_back(b.t[k]);
      }
      double rate;
      std::vector<double> t;
    } lateness(rate);
    lateness.t.reserve(static_cast<std::size_t>(rate * seconds) + 16);
    kcap::Session session(kcap::Settings{.inputs = {3}, .rate = rate, .duration_s = seconds});
    session.add(lateness);
    const double cpu = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    session.start();
    session.wait();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const kcap::Summary& sum = session.summary();
    p.samples = sum.samples;
    p.missed = sum.missed;
    p.late = sum.late;
    // Each sample's conversion after its grid point, on the monotonic clock:
    // the point is the last one at or before the conversion (a sample is taken
    // for a point whose slot has not passed), and after the sample before's.
    std::vector<double> sorted;
    double previous = -1;
    for (std::size_t i = 0; i < lateness.t.size(); ++i) {
      const double at = static_cast<double>(sum.origin_ns - sum.grid_ns) * 1e-9 + lateness.t[i];
      const double point = std::max(previous + 1, std::floor(at * rate));
      previous = point;
      sorted.push_back(at - point / rate);
    }
    for (double l : sorted) p.within_1ms += l <= 1e-3 ? 1 : 0;
    std::sort(sorted.begin(), sorted.end());
    if (!sorted.empty()) {
      p.p99_late_us = 1e6 * sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(0.99 * sorted.size()))];
      p.max_late_us = 1e6 * sorted.back();
    }
    p.cpu_share = (cpu_seconds() - cpu) / wall;
  }
  g_paced[rate] = p;
  state.counters["missed"] = static_cast<double>(p.missed);
  state.counters["late"] = static_cast<double>(p.late);
  state.counters["p99_late_us"] = p.p99_late_us;
  state.counters["within_1ms_pct"] =
      100.0 * static_cast<double>(p.within_1ms) / static_cast<double>(p.samples + p.missed);
  state.counters["cpu_pct"] = 100.0 * p.cpu_share;
}
BENCHMARK(BM_Paced)->Args({1000, 60})->Args({100, 20})->Unit(benchmark::kSecond)->Iterations(1);

// ---- Stop latency --------------------------------------------------------

std::map<std::string, std::pair<double, double>> g_stop;  // p99 and the most, in ms

// From stop() to the session's end, 200 times, each at a random moment 2 to
// 20 ms into the session: held capture, a paced capture between two grid
// points a minute apart, a sweep in its minute's settle time, a trigger wait.
void stop_latency(benchmark::State& state, const char* name, const std::function<kcap::Session*()>& make) {
  private_environment();
  std::vector<double> ms;
  unsigned seed = 12345;
  for (auto _ : state) {
    ms.clear();
    for (int i = 0; i < 200; ++i) {
      std::unique_ptr<kcap::Session> session(make());
      session->start();
      seed = seed * 1103515245u + 12345u;
      std::this_thread::sleep_for(std::chrono::microseconds(2000 + (seed >> 8) % 18000));
      const auto asked = std::chrono::steady_clock::now();
      session->stop();
      session->wait();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
    }
  }
  std::sort(ms.begin(), ms.end());
  const double p99 = ms[static_cast<std::size_t>(0.99 * static_cast<double>(ms.size()))];
  g_stop[name] = {p99, ms.back()};
  state.counters["p99_ms"] = p99;
  state.counters["max_ms"] = ms.back();
}

void BM_StopHeld(benchmark::State& state) {
  stop_latency(state, "held capture", [] { return new kcap::Session(kcap::Settings{.inputs = {3}}); });
}
void BM_StopPaced(benchmark::State& state) {
  stop_latency(state, "paced, between grid points", [] {
    return new kcap::Session(kcap::Settings{.inputs = {3}, .rate = 1.0 / 60});
  });
}
void BM_StopSweepSettle(benchmark::State& state) {
  stop_latency(state, "sweep in its settle time", [] {
    return new kcap::Session(kcap::SweepSettings{.values = {1, 2}, .settle_s = 60, .inputs = {3}});
  });
}
void BM_StopTriggerWait(benchmark::State& state) {
  stop_latency(state, "trigger wait", [] {
    kcap::Settings s{.inputs = {3}, .rate = kcap::kBusPace};
    s.trigger = kcap::Trigger{3, 255.0, kcap::Edge::Rising, 100, 0.0};  // v never reaches 255 here
    return new kcap::Session(std::move(s));
  });
}
BENCHMARK(BM_StopHeld)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_StopPaced)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_StopSweepSettle)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_StopTriggerWait)->Unit(benchmark::kSecond)->Iterations(1);

// ---- A ramp's slope, block by block ----------------------------------------

// A rising saw tooth from 1 to 255 every 10 ms: 25,400 counts a second.
constexpr double kRampPeriod = 0.01, kRampAmplitude = 127.0;
constexpr double kRampSlope = 2.0 * kRampAmplitude / kRampPeriod;

struct Slopes {
  double worst = 0, worst_unflagged = 0, block0 = 0;
  std::size_t blocks = 0, judged = 0, gaps = 0;
};
std::map<std::string, Slopes> g_slopes;

// The slope within a block: least squares over its longest run between two
// wraps of the saw tooth; 0 when no run spans 80 counts.
double slope_of(const std::vector<double>& t, const std::vector<double>& c) {
  std::size_t best_from = 0, best_to = 0, from = 0;
  for (std::size_t i = 1; i <= t.size(); ++i) {
    if (i == t.size() || c[i] < c[i - 1] - 100) {
      if (i - from > best_to - best_from) best_from = from, best_to = i;
      from = i;
    }
  }
  if (best_to - best_from < 2 || c[best_to - 1] - c[best_from] < 80) return 0.0;
  double n = 0, st = 0, sc = 0, stt = 0, stc = 0;
  for (std::size_t i = best_from; i < best_to; ++i) {
    n += 1, st += t[i], sc += c[i], stt += t[i] * t[i], stc += t[i] * c[i];
  }
  return (n * stc - st * sc) / (n * stt - st * st);
}

// Starts `argv` (a program beside the capture); its process id.
pid_t start_program(std::vector<std::string> argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execv(args[0], args.data());
    _exit(126);
  }
  return pid;
}

// A ramp on v captured at the bus's pace in 40 blocks of 2048 samples, beside
// `others` (programs started first, ended after by their process ids): each
// block's slope against the ramp's, block 0 included; blocks flagged as stopped
// within a read counted and, for the second figure, left out.
void ramp_slopes(benchmark::State& state, const char* name, const std::vector<std::vector<std::string>>& others,
                 bool capture_beside) {
  private_environment();
  auto board = korva::sim::Board::attach(888);
  board.set_input(korva::sim::Input::V, 128);
  board.set_waveform(korva::sim::Input::V, {korva::sim::WaveKind::Ramp, kRampPeriod, kRampAmplitude});
  Slopes got;
  for (auto _ : state) {
    std::vector<pid_t> pids;
    for (const auto& argv : others) pids.push_back(start_program(argv));
    if (capture_beside) {
      const pid_t pid = fork();
      if (pid == 0) {
        for (;;) {
          kcap::Session other(kcap::Settings{.inputs = {2}, .count = 1'000'000});
          other.start();
          other.wait();
        }
      }
      pids.push_back(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    struct Keep : kcap::Listener {
      void block(const kcap::Block& b) override {
        std::vector<double> t(b.t.begin(), b.t.end()), c;
        for (std::size_t i = 0; i < b.samples; ++i) c.push_back(b.count(i, 0));
        slopes.push_back(slope_of(t, c));
        gaps.push_back(b.gap);
      }
      std::vector<double> slopes;
      std::vector<bool> gaps;
    } keep;
    kcap::Session session(kcap::Settings{.inputs = {3}, .count = 40 * 2048, .block = 2048});
    session.add(keep);
    session.start();
    session.wait();
    for (const pid_t pid : pids) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    got = Slopes{};
    for (std::size_t b = 0; b < keep.slopes.size(); ++b) {
      ++got.blocks;
      got.gaps += keep.gaps[b] ? 1 : 0;
      if (keep.slopes[b] == 0.0) continue;  // a block with no long run between wraps
      ++got.judged;
      const double off = std::abs(keep.slopes[b] / kRampSlope - 1.0);
      got.worst = std::max(got.worst, off);
      if (!keep.gaps[b]) got.worst_unflagged = std::max(got.worst_unflagged, off);
      if (b == 0) got.block0 = off;
    }
  }
  g_slopes[name] = got;
  state.counters["worst_pct"] = 100 * got.worst;
  state.counters["worst_unflagged_pct"] = 100 * got.worst_unflagged;
  state.counters["block0_pct"] = 100 * got.block0;
  state.counters["gaps"] = static_cast<double>(got.gaps);
}

void BM_RampAlone(benchmark::State& state) { ramp_slopes(state, "alone", {}, false); }
void BM_RampBesideACapture(benchmark::State& state) { ramp_slopes(state, "beside another capture", {}, true); }
void BM_RampBesideThreeWatches(benchmark::State& state) {
  const std::vector<std::string> watch = {KORVA_KORVASIM, "run", "--", KORVA_KORVACTL, "watch", "--interval", "0", "v"};
  ramp_slopes(state, "beside three korvactl watch", {watch, watch, watch}, false);
}
BENCHMARK(BM_RampAlone)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RampBesideACapture)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RampBesideThreeWatches)->Unit(benchmark::kSecond)->Iterations(1);

void summary(const std::map<std::string, double>& ns) {
  std::printf("\nOn the virtual board:\n");
  if (ns.count("BM_HeldSample")) {
    std::printf("  held capture in process: %.0f samples/s\n",
                1e9 * static_cast<double>(kHeldSamples) / ns.at("BM_HeldSample"));
  }
  if (ns.count("BM_HeldSession")) {
    std::printf("  held capture through a Session: %.0f samples/s\n",
                1e9 * static_cast<double>(kHeldSamples) / ns.at("BM_HeldSession"));
  }
  for (const auto& [rate, p] : g_paced) {
    std::printf("  paced at %.0f/s: %llu samples, %llu missed, %llu kept late; p99 lateness %.0f us (most %.0f us); "
                "%.3f %% of the grid points within 1 ms; CPU %.2f %% of a core\n",
                rate, static_cast<unsigned long long>(p.samples), static_cast<unsigned long long>(p.missed),
                static_cast<unsigned long long>(p.late), p.p99_late_us, p.max_late_us,
                100.0 * static_cast<double>(p.within_1ms) / static_cast<double>(p.samples + p.missed),
                100.0 * p.cpu_share);
  }
  for (const auto& [name, ms] : g_stop) {
    std::printf("  stop latency, %s: p99 %.2f ms, most %.2f ms\n", name.c_str(), ms.first, ms.second);
  }
  for (const auto& [name, sl] : g_slopes) {
    std::printf("  ramp %s: %zu blocks (%zu judged, %zu flagged), slope off by at most %.2f %% (%.2f %% in blocks "
                "not flagged), block 0 %.2f %%\n",
                name.c_str(), sl.blocks, sl.judged, sl.gaps, 100 * sl.worst, 100 * sl.worst_unflagged,
                100 * sl.block0);
  }
  if (g_lines["watch"] > 0) {
    std::printf("  korvactl watch --interval 0: %.0f lines/s; korvactl capture --rate max: %.0f lines/s (%.1f times)\n",
                g_lines["watch"], g_lines["capture"], g_lines["capture"] / g_lines["watch"]);
  }
}

#endif

}  // namespace

int main(int argc, char** argv) { return korva::bench::run_with_summary(argc, argv, summary); }
