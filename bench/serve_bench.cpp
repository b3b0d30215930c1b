// korvalab serve's work per frame: the 50 samples of eight inputs that a
// capture of 1,000 samples a second gives in a frame of 50 ms, thinned and
// written as the frame's message (sent once to every browser); and the rules
// a request is judged by.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "frame.h"
#include "rules.h"

namespace ks = korva::serve;

static void BM_FrameOf50SamplesOfEightInputs(benchmark::State& state) {
  const std::size_t samples = static_cast<std::size_t>(state.range(0)), width = 8;
  std::vector<double> t(samples);
  std::vector<std::uint8_t> counts(samples * width);
  for (std::size_t s = 0; s < samples; ++s) {
    t[s] = static_cast<double>(s) * 0.001;
    for (std::size_t c = 0; c < width; ++c)
      counts[s * width + c] = static_cast<std::uint8_t>(128 + 100 * std::sin(static_cast<double>(s + c) * 0.05));
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const ks::Rows rows = ks::thin(t, counts, width, 16);
    const QByteArray message = ks::frame_message(rows, width, 0, ks::Recording{true, 12345, 12.3});
    bytes = static_cast<std::size_t>(message.size());
    benchmark::DoNotOptimize(message.data());
  }
  state.counters["message_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FrameOf50SamplesOfEightInputs)->Arg(5)->Arg(50);

static void BM_JudgeARequest(benchmark::State& state) {
  const ks::Access lan{true, 8086, "abcdefghjkmn"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ks::judge(lan, "GET", "/abcdefghjkmn/dygraph.min.js", "192.168.1.5:8086"));
    benchmark::DoNotOptimize(ks::judge(lan, "GET", "/%2e%2e/etc/passwd", "192.168.1.5:8086"));
  }
}
BENCHMARK(BM_JudgeARequest);

BENCHMARK_MAIN();
