// The recorder, offscreen, with its pending layout and painting done inside each
// measured step: the time from nothing to its window shown, one frame of the live
// graph of eight inputs ten minutes into a run at 1,000 samples a second, and the
// bytes a run and a session take.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>

#include "graph.h"
#include "korva/recorder/envelope.h"
#include "korva/recorder/session.h"
#include "window.h"

namespace {

using namespace korva::recorder;

// Eight inputs, `seconds` at `rate` samples a second: eight sines of different periods.
Run eight_inputs(double seconds, double rate) {
  Run run("Run 1", {0, 1, 2, 3, 4, 5, 6, 7});
  const auto samples = static_cast<std::size_t>(seconds * rate);
  run.reserve(samples);
  std::uint8_t row[8];
  for (std::size_t s = 0; s < samples; ++s) {
    const double t = static_cast<double>(s) / rate;
    for (int i = 0; i < 8; ++i) row[i] = static_cast<std::uint8_t>(128 + 100 * std::sin(t * (i + 1)));
    run.append(t, row);
  }
  return run;
}

// From nothing to the window on the screen: what a start adds after the program
// and its libraries are loaded.
void BM_WindowShown(benchmark::State& state) {
  for (auto _ : state) {
    RecorderWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("the window was not shown");
    QApplication::processEvents();
  }
}
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond);

// One frame of the live graph: the envelope of the eight inputs over the whole
// run, handed to the chart, the chart drawn.
void BM_LiveFrameOfEightInputs(benchmark::State& state) {
  const double seconds = static_cast<double>(state.range(0));
  const Run run = eight_inputs(seconds, 1000);
  Graph graph;
  graph.resize(1000, 600);
  graph.show();
  QApplication::processEvents();
  QImage frame(graph.size(), QImage::Format_ARGB32_Premultiplied);
  const Quantity volts = Quantity::of(Unit::Volts);
  for (auto _ : state) {
    std::vector<Graph::Trace> traces;
    auto envelopes = time_envelopes(run, std::vector<Quantity>(8, volts), 0, run.time(run.size() - 1), graph.columns());
    for (int c = 0; c < 8; ++c) traces.push_back({QString::number(c), Qt::blue, std::move(envelopes[c])});
    graph.show_traces(traces, 0, seconds, 0, 5, "time (s)", "V");
    QPainter painter(&frame);
    graph.render(&painter);
  }
  state.counters["samples_per_input"] = static_cast<double>(run.size());
}
BENCHMARK(BM_LiveFrameOfEightInputs)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

// The memory a run takes, per sample and input (ten minutes of eight inputs at
// 1,000 samples a second), and the size of a session of an hour of eight inputs
// at one sample a second.
void BM_RunAndSessionSize(benchmark::State& state) {
  const Run big = eight_inputs(600, 1000);
  const double bytes = static_cast<double>(big.times().capacity() * sizeof(double) + big.size() * 8);
  Session session;
  session.setup.inputs = {0, 1, 2, 3, 4, 5, 6, 7};
  session.runs.push_back(eight_inputs(3600, 1));
  std::size_t file = 0;
  for (auto _ : state) {
    file = session_bytes(session).size();
    benchmark::DoNotOptimize(file);
  }
  state.counters["run_bytes_per_sample_and_input"] = bytes / static_cast<double>(big.size() * 8);
  state.counters["session_hour_1Hz_8_inputs_bytes"] = static_cast<double>(file);
}
BENCHMARK(BM_RunAndSessionSize)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The user's settings and journals in a folder of the benchmark's own.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / ("korva-bench-recorder-" +
                                                                               std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("XDG_STATE_HOME", home.c_str(), 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(home);
  return 0;
}
