// The recorder, offscreen, with its pending layout and painting done inside each
// measured step: the time from nothing to its window shown, one frame of the live
// graph of eight inputs ten minutes into a run at 1,000 samples a second (and its
// envelope alone, from a minute to an hour into the run), the bytes
// a run and a session take, a session of many short runs opened in the window, the
// memory a long session or journal takes to read against its samples' own size,
// and how long the window's thread is held by the save of a long run and by a
// long run shared with the class.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "class_share.h"
#include "graph.h"
#include "korva/recorder/envelope.h"
#include "korva/recorder/experiment.h"
#include "korva/recorder/export.h"
#include "korva/recorder/journal.h"
#include "korva/recorder/session.h"
#include "run_table.h"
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
    for (int c = 0; c < 8; ++c) traces.push_back({QString::number(c), 0, c, "V", std::move(envelopes[c])});
    graph.show_traces(traces, "time (s)");
    QPainter painter(&frame);
    graph.render(&painter);
  }
  state.counters["samples_per_input"] = static_cast<double>(run.size());
}
BENCHMARK(BM_LiveFrameOfEightInputs)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);

// The envelope alone of a live frame of eight inputs, 1,000 pixel columns, over
// the whole run of `seconds` at 1,000 samples a second: what a frame costs the
// window's thread besides the drawing, as the run grows from a minute to an hour.
void BM_EnvelopeOfEightInputs(benchmark::State& state) {
  const Run run = eight_inputs(static_cast<double>(state.range(0)), 1000);
  const std::vector<Quantity> volts(8, Quantity::of(Unit::Volts));
  for (auto _ : state) {
    auto envelopes = time_envelopes(run, volts, 0, run.time(run.size() - 1), 1000);
    benchmark::DoNotOptimize(envelopes);
  }
  state.counters["samples_per_input"] = static_cast<double>(run.size());
}
BENCHMARK(BM_EnvelopeOfEightInputs)->Arg(60)->Arg(300)->Arg(480)->Arg(540)->Arg(600)->Arg(1800)->Arg(3600)
    ->Unit(benchmark::kMillisecond);

// The memory a run takes, per sample and input (ten minutes of eight inputs at
// 1,000 samples a second), and the size of a session of an hour of eight inputs
// at one sample a second.
void BM_RunAndSessionSize(benchmark::State& state) {
  const Run big = eight_inputs(600, 1000);
  const double bytes = static_cast<double>(big.bytes());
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

// A minute of eight inputs at 1,000 samples a second (60,000 rows), two of them
// in volts, exported as each table: the CSV with a point, and the decimal-comma
// CSV with each sample's date and time; the bytes a row takes in each.
void BM_ExportTables(benchmark::State& state) {
  Run run = eight_inputs(60, 1000);
  run.set_started("2027-01-05T08:30:12.345+01:00");
  Quantities units{};
  units[1] = units[3] = Quantity::of(Unit::Volts);
  const bool comma = state.range(0) == 1;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = comma ? csv_text_decimal_comma(run, units) : csv_text(run, units);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetLabel(comma ? "decimal comma, with the date and time" : "decimal point");
  state.counters["bytes_per_row"] = static_cast<double>(bytes) / static_cast<double>(run.size());
}
BENCHMARK(BM_ExportTables)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A session of `runs` runs of two samples of two inputs, in a file.
std::string many_runs_file(int runs) {
  Session session;
  session.setup.inputs = {3, 1};
  for (int r = 0; r < runs; ++r) {
    Run run("Run " + std::to_string(r + 1), {3, 1});
    const std::uint8_t a[] = {100, 200}, b[] = {101, 199};
    run.append(0, a);
    run.append(0.1, b);
    session.runs.push_back(std::move(run));
  }
  const std::string path =
      (std::filesystem::temp_directory_path() / ("korva-bench-runs-" + std::to_string(::getpid()) + ".korvarec"))
          .string();
  std::ofstream(path, std::ios::binary) << session_bytes(session);
  return path;
}

// A session of many short runs opened in the window, until its run list and graph
// are drawn: the file read, the list of runs filled, a frame of the graph.
void BM_OpenSessionOfManyRuns(benchmark::State& state) {
  const std::string path = many_runs_file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RecorderWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("the window was not shown");
    const auto start = std::chrono::steady_clock::now();
    window.open_session(QString::fromStdString(path));
    QTest::qWait(40);  // a frame of the graph
    window.grab();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (window.runs().size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("not opened");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenSessionOfManyRuns)->Arg(1000)->Arg(4000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Two inputs, `samples` samples at 1,000 a second.
Run two_inputs(std::size_t samples) {
  Run run("Run 1", {3, 1});
  run.reserve(samples);
  for (std::size_t s = 0; s < samples; ++s) {
    const std::uint8_t row[] = {static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s * 7)};
    run.append(static_cast<double>(s) / 1000, row);
  }
  return run;
}

// This process's resident memory, and its peak since the last reset_peak(), in bytes.
std::size_t status_bytes(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::strlen(field))) * 1024;
  }
  return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The memory a read takes above what the process held before, against the
// samples' own size (8 bytes of time and a byte per input a sample).
template <class Read>
void measure_read(benchmark::State& state, std::size_t samples, std::size_t inputs, Read read) {
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = status_bytes("VmRSS:");
    reset_peak();
    read();
    peak = status_bytes("VmHWM:") - before;
  }
  const double own = static_cast<double>(samples * (8 + inputs));
  state.counters["samples_MB"] = own / 1e6;
  state.counters["peak_above_before_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_per_samples_size"] = static_cast<double>(peak) / own;
}

// A session file of five million samples of two inputs read back.
void BM_ReadSessionMemory(benchmark::State& state) {
  const std::size_t samples = 5'000'000;
  const auto path = std::filesystem::temp_directory_path() / ("korva-bench-long-" + std::to_string(::getpid()) + ".korvarec");
  {
    Session session;
    session.setup.inputs = {3, 1};
    session.runs.push_back(two_inputs(samples));
    std::ofstream out(path, std::ios::binary);
    write_session(session, [&](std::string_view text) { out.write(text.data(), static_cast<std::streamsize>(text.size())); });
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  measure_read(state, samples, 2, [&] {
    Session session = read_session_file(path);
    benchmark::DoNotOptimize(session.runs.front().size());
  });
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadSessionMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// A journal of five million samples of two inputs left by a recorder, read back.
void BM_ReadJournalMemory(benchmark::State& state) {
  const std::size_t samples = 5'000'000;
  const auto folder = std::filesystem::temp_directory_path() / ("korva-bench-journal-" + std::to_string(::getpid()));
  {
    Setup setup;
    setup.inputs = {3, 1};
    Journal journal(folder, setup, two_inputs(samples));
  }
  measure_read(state, samples, 2, [&] {
    auto found = abandoned_journals(folder);
    if (found.size() != 1 || found[0].run.size() != samples) state.SkipWithError("not read back");
  });
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadJournalMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Saving a session of a run of ten million samples from the window: how long the
// window's thread is held (window_thread_ms), and how long until the file is there.
void BM_SaveALongRunFromTheWindow(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("korva-bench-save-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    Session session;
    session.setup.inputs = {3, 1};
    session.runs.push_back(two_inputs(10'000'000));
    std::ofstream out(folder / "long.korvarec", std::ios::binary);
    write_session(session, [&](std::string_view text) { out.write(text.data(), static_cast<std::streamsize>(text.size())); });
  }
  RecorderWindow window;
  window.show();
  window.open_session(QString::fromStdString((folder / "long.korvarec").string()));
  double held = 0;
  for (auto _ : state) {
    QSignalSpy saved(&window, &RecorderWindow::session_saved);
    const auto start = std::chrono::steady_clock::now();
    window.save_session(QString::fromStdString((folder / "saved.korvarec").string()));
    held = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!saved.wait(120000)) state.SkipWithError("the save did not end");
  }
  state.counters["window_thread_ms"] = held;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveALongRunFromTheWindow)->Unit(benchmark::kMillisecond)->Iterations(1);


// A run of ten minutes of eight inputs at 1,000 samples a second handed to the
// switch "Share with the class" (on, its broker not there): how long the
// window's thread is held (window_thread_ms: the run's copy), and how long until
// the run's CSV is in the outbox (outbox_ms, on the sharing's thread).
void BM_ShareALongRunFromTheWindow(benchmark::State& state) {
  const Run run = eight_inputs(600, 1000);
  ClassShare share;
  // A loopback port nothing listens on.
  share.set_choice({"127.0.0.1:9", "bench", "pc01", "", ""});
  share.set_on(true);
  double held = 0;
  double outbox = 0;
  for (auto _ : state) {
    const std::size_t before = share.runs_waiting();
    const auto start = std::chrono::steady_clock::now();
    share.share_run(run, {});
    held = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!QTest::qWaitFor([&] { return share.runs_waiting() > before; }, 120000))
      state.SkipWithError("the run did not reach the outbox");
    outbox = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["window_thread_ms"] = held;
  state.counters["outbox_ms"] = outbox;
  state.counters["run_MB"] = static_cast<double>(run.bytes()) / 1e6;
  share.set_on(false);
}
BENCHMARK(BM_ShareALongRunFromTheWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// An hour at 1,000 samples a second of eight inputs fed into the experiment as
// the window feeds it, 33 samples a frame, each sample also going to the run's
// journal: the CPU the storing takes in all (this thread's, the journal's
// thread's apart), the worst frame (the samples stored and the live graph's
// envelope of the whole run, every 30th frame a drawn one), and the bytes the run
// holds a sample and input.
void BM_HourOfEightInputsIntoTheExperiment(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("korva-bench-hour-" + std::to_string(::getpid()));
  constexpr std::size_t kRate = 1000, kSeconds = 3600, kFrame = 33;
  double store_cpu = 0, total_cpu = 0, worst_frame_ms = 0, bytes_per = 0;
  for (auto _ : state) {
    Experiment experiment(folder);
    const std::size_t at = experiment.add(Run("Run 1", {0, 1, 2, 3, 4, 5, 6, 7}));
    const std::vector<Quantity> volts(8, Quantity::of(Unit::Volts));
    std::uint8_t row[8];
    std::size_t s = 0;
    const auto thread_cpu = [] {
      timespec ts{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
      return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    };
    const auto process_cpu = [] {
      timespec ts{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
      return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    };
    const double process_start = process_cpu();
    for (std::size_t frame = 0; s < kRate * kSeconds; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      const double cpu_start = thread_cpu();
      experiment.grow(at, [&](Run& run) {
        for (std::size_t k = 0; k < kFrame && s < kRate * kSeconds; ++k, ++s) {
          const double t = static_cast<double>(s) / kRate;
          for (int i = 0; i < 8; ++i) row[i] = static_cast<std::uint8_t>((s * (i + 1)) >> 4);
          run.append(t, row);
        }
      });
      store_cpu += thread_cpu() - cpu_start;
      if (frame % 30 == 0) {
        const Run& run = experiment.run(at);
        auto envelopes = time_envelopes(run, volts, 0, run.time(run.size() - 1), 1000);
        benchmark::DoNotOptimize(envelopes);
      }
      worst_frame_ms =
          std::max(worst_frame_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    experiment.sync(at);
    total_cpu = process_cpu() - process_start;
    bytes_per = static_cast<double>(experiment.run(at).bytes()) / static_cast<double>(kRate * kSeconds * 8);
    experiment.discard();
  }
  std::filesystem::remove_all(folder);
  state.counters["store_cpu_s"] = store_cpu;
  state.counters["process_cpu_s_with_journal_and_graph"] = total_cpu;
  state.counters["worst_frame_ms"] = worst_frame_ms;
  state.counters["run_bytes_per_sample_and_input"] = bytes_per;
}
BENCHMARK(BM_HourOfEightInputsIntoTheExperiment)->Unit(benchmark::kSecond)->Iterations(1);

// The data table over a run of ten million samples of eight inputs (almost three
// hours at 1,000 a second): the run shown, a jump to a row anywhere and the rows in
// view painted (a step of the benchmark), and 100,000 rows selected written as
// text, as Ctrl+C copies them.
void BM_TableOfALongRun(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("korva-bench-table-" + std::to_string(::getpid()));
  Experiment experiment(folder);
  experiment.add(eight_inputs(10'000, 1000));
  RunTable table(experiment);
  const auto shown_at = std::chrono::steady_clock::now();
  table.show_run(0);
  RunTableView view;
  view.setModel(&table);
  view.resize(400, 600);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) state.SkipWithError("the table was not shown");
  QApplication::processEvents();
  const double shown_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - shown_at).count();
  std::uint64_t row = 12345;
  for (auto _ : state) {
    row = (row * 6364136223846793005ULL + 1442695040888963407ULL);
    view.scrollTo(table.index(static_cast<int>(row % 10'000'000), 0), QAbstractItemView::PositionAtTop);
    view.viewport()->repaint();
  }
  const auto copied_at = std::chrono::steady_clock::now();
  const QString text = table.text_of(QItemSelection(table.index(5'000'000, 0), table.index(5'099'999, 8)));
  const double copy_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - copied_at).count();
  benchmark::DoNotOptimize(text.size());
  state.counters["shown_ms"] = shown_ms;
  state.counters["copy_100k_rows_ms"] = copy_ms;
  experiment.discard();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TableOfALongRun)->Unit(benchmark::kMillisecond);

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
