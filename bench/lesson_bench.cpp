// A lesson's analysis on long runs: a sine and a quadratic fitted to a range of
// 1,000 to 1,000,000 samples (a lamp's flicker at 1,000 samples a second, up to
// some 17 minutes), and a calculated column worked out over an hour of one input
// at 1,000 samples a second. Each runs on the window's thread when its button is
// clicked: the time is how long the window waits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "korva/recorder/analysis.h"
#include "korva/recorder/formula.h"
#include "korva/recorder/quantity.h"

namespace kr = korva::recorder;

namespace {

// A light at 100 Hz in counts, 1,000 samples a second.
void flicker(std::size_t n, std::vector<double>& x, std::vector<double>& y) {
  x.resize(n);
  y.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = i / 1000.0;
    y[i] = std::floor(128 + 60 * std::sin(2 * std::numbers::pi * 100 * x[i] + 0.4) + 0.5 * std::sin(i * 12.9898));
  }
}

void BM_FitSine(benchmark::State& state) {
  std::vector<double> x, y;
  flicker(static_cast<std::size_t>(state.range(0)), x, y);
  double frequency = 0;
  for (auto _ : state) {
    const auto fit = kr::fit_sine(x, y);
    frequency = fit ? fit->frequency : 0;
    benchmark::DoNotOptimize(frequency);
  }
  state.counters["frequency_hz"] = frequency;
}
BENCHMARK(BM_FitSine)->Arg(1000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_FitQuadratic(benchmark::State& state) {
  std::vector<double> x, y;
  flicker(static_cast<std::size_t>(state.range(0)), x, y);
  for (auto _ : state) benchmark::DoNotOptimize(kr::fit_quadratic(x, y));
}
BENCHMARK(BM_FitQuadratic)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// I = v / 470 * 1000 in mA over an hour of v in volts at 1,000 samples a second.
void BM_CalculatedColumnOverAnHour(benchmark::State& state) {
  kr::Run run("hour", {3});
  for (std::size_t i = 0; i < 3'600'000; ++i) {
    const auto count = static_cast<std::uint8_t>(i % 256);
    run.append(i / 1000.0, std::span(&count, 1));
  }
  kr::Quantities quantities{};
  quantities[3] = kr::Quantity::of(kr::Unit::Volts);
  const kr::Formula formula = kr::Formula::read("v / 470 * 1000");
  for (auto _ : state) benchmark::DoNotOptimize(formula.values(run, quantities));
  state.counters["ns_per_sample"] =
      benchmark::Counter(3'600'000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalculatedColumnOverAnHour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
