// The lab programs' memory over 10,000 timer ticks on the virtual board: each
// program started as a user starts it, then ticked; the heap in use and the
// resident size are taken after 1,000 ticks (its caches warm, its chart full) and
// after 10,000. A program that keeps nothing per tick stays flat; one that logs
// grows with its log, which the log_kB counter shows beside it, and gives that
// back when the log's text is deleted (heap_kB_log_deleted).
#include <malloc.h>

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "korva/sim/board.h"
#include "korva/forms/message_box.h"
#include "korva/testing/environment.h"
#include "light_chart/form1.h"
#include "light_chart_copy/form1.h"
#include "light_chart_ring/form1.h"
#include "light_meter/form1.h"
#include "temp_logger/form1.h"
#include "temp_logger_files/form1.h"
#include "temp_monitor/form1.h"
#include "volt_logger/form1.h"

namespace {

using namespace korva;

constexpr int kWarm = 1000;
constexpr int kTicks = 10000;

double heap_kb() { return static_cast<double>(mallinfo2().uordblks) / 1024.0; }

double rss_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6);
  return 0;
}

// Starts `Form` with its start button, ticks its timer and reports the figures.
// `log` is the log box, or nullptr for a program without one.
template <class Form, auto Timer, auto Start, auto Log = nullptr>
void ticks(benchmark::State& state) {
  for (auto _ : state) {
    Form form;
    form.show();
    QTest::mouseClick((form.*Start).widget(), Qt::LeftButton);
    QApplication::processEvents();
    auto tick = [&] {
      (form.*Timer).tick();
      QApplication::processEvents();  // the chart's and the log's redraw
    };
    for (int i = 0; i < kWarm; ++i) tick();
    const double heap_warm = heap_kb(), rss_warm = rss_kb();
    for (int i = kWarm; i < kTicks; ++i) tick();
    state.counters["heap_kB_at_1k"] = heap_warm;
    state.counters["heap_kB_at_10k"] = heap_kb();
    state.counters["heap_B_per_tick"] = (heap_kb() - heap_warm) * 1024.0 / (kTicks - kWarm);
    state.counters["rss_kB_growth"] = rss_kb() - rss_warm;
    if constexpr (Log != nullptr) {
      // What the log holds is given back when the user deletes its text.
      state.counters["log_kB"] = static_cast<double>((form.*Log).text().size()) * 2 / 1024.0;
      (form.*Log).set_text(QString());
      QApplication::processEvents();
      state.counters["heap_kB_log_deleted"] = heap_kb();
    }
  }
}

namespace lm = labs::light_meter;
namespace lc = labs::light_chart;
namespace lcc = labs::light_chart_copy;
namespace lcr = labs::light_chart_ring;
namespace tm = labs::temp_monitor;
namespace tl = labs::temp_logger;
namespace tlf = labs::temp_logger_files;
namespace vl = labs::volt_logger;

BENCHMARK(ticks<lm::Form1, &lm::Form1::Timer1, &lm::Form1::Command1>)->Name("light_meter")->Iterations(1);
BENCHMARK(ticks<lc::Form1, &lc::Form1::Timer1, &lc::Form1::Command1>)->Name("light_chart")->Iterations(1);
BENCHMARK(ticks<lcc::Form1, &lcc::Form1::Timer1, &lcc::Form1::Command1>)->Name("light_chart_copy")->Iterations(1);
BENCHMARK(ticks<lcr::Form1, &lcr::Form1::Timer1, &lcr::Form1::Command1>)->Name("light_chart_ring")->Iterations(1);
BENCHMARK(ticks<tm::Form1, &tm::Form1::tmrRead, &tm::Form1::cmdStart, &tm::Form1::txtTemp>)
    ->Name("temp_monitor")->Iterations(1);
BENCHMARK(ticks<tl::Form1, &tl::Form1::tmrRead, &tl::Form1::cmdStart, &tl::Form1::txtTemp>)
    ->Name("temp_logger")->Iterations(1);
BENCHMARK(ticks<tlf::Form1, &tlf::Form1::Timer1, &tlf::Form1::Command1, &tlf::Form1::Text1>)
    ->Name("temp_logger_files")->Iterations(1);
BENCHMARK(ticks<vl::Form1, &vl::Form1::Timer1, &vl::Form1::Command1, &vl::Form1::Text1>)
    ->Name("volt_logger")->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  korva::forms::BoxWatcher boxes;  // a box is answered at once, never waits for a click
  korva::testing::isolate();
  korva::testing::register_control();
  sim::Board::attach(888).reset();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
