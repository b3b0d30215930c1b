// Lab program benchmarks, run offscreen with the window shown and its pending
// layout and painting done inside each measured step, as a user would see it.
#include <QApplication>
#include <QStringBuilder>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "korva/forms/form.h"
#include "korva/forms/text_box.h"
#include "korva/labs/patterns.h"

#ifdef KORVA_BENCH_LIGHT_METER
#include "korva/sim/board.h"
#include "korva/testing/environment.h"
#include "light_meter/form1.h"
#endif

namespace {

using namespace korva;

// The log box of volt_reader and volt_logger.
struct LogForm : forms::Form {
  LogForm() : Form({.caption = "Read V Ch", .width = 3570, .height = 2985}) {}
  forms::TextBox Text1{*this, {.name = "Text1", .place = {120, 120, 2055, 2775}, .tab = 1,
                               .multi_line = true, .scroll_bars = forms::ScrollBars::Vertical}};
};

QString log_of(qsizetype length) {
  QString text;
  while (text.size() < length) text += QStringLiteral("\r\n4.98046875");
  text.truncate(length);
  return text;
}

constexpr qsizetype kShortLog = 100;
constexpr qsizetype kNearCapacity = forms::TextBox::kCapacity - 200000;

// Measures `add_line` on a log of range(0) characters; the log is put back to that
// length, outside the measured time, whenever it has grown by 2 % (and 100 characters).
template <class AddLine>
void measure_log(benchmark::State& state, AddLine add_line) {
  const qsizetype start = state.range(0);
  LogForm form;
  form.show();
  const QString initial = log_of(start);
  form.Text1.set_text(initial);
  QApplication::processEvents();
  for (auto _ : state) {
    add_line(form.Text1);
    QApplication::processEvents();
    if (form.Text1.text().size() > start + start / 50 + 100) {
      state.PauseTiming();
      form.Text1.set_text(initial);
      QApplication::processEvents();
      state.ResumeTiming();
    }
  }
  state.counters["log_chars"] = static_cast<double>(start);
}

// One log append, as the voltage entry makes it.
void BM_LogAppend(benchmark::State& state) {
  measure_log(state, [](forms::TextBox& log) { labs::append_log(log, QStringLiteral("4.98046875")); });
}
BENCHMARK(BM_LogAppend)->Arg(kShortLog)->Arg(kNearCapacity)->Unit(benchmark::kMicrosecond);

// The same line added by replacing the whole text with the old text plus the line:
// the string copy and the prefix check grow with the log, the widget's work does not.
void BM_SetTextOldPlusLine(benchmark::State& state) {
  measure_log(state, [](forms::TextBox& log) {
    const QString text = log.text() % u"\r\n" % u"4.98046875";
    log.set_text(text);
    log.set_sel_length(text.size());
  });
}
BENCHMARK(BM_SetTextOldPlusLine)->Arg(kShortLog)->Arg(kNearCapacity)->Unit(benchmark::kMicrosecond);

#ifdef KORVA_BENCH_LIGHT_METER
// One tick of light_meter with the real control on the virtual board: a full
// converter scan through the driver, then the text box and the bar, repainted for
// a reading that changes at every tick.
void BM_LightMeterTick(benchmark::State& state) {
  testing::isolate();
  testing::register_control();
  sim::Board board = sim::Board::attach(888);
  board.reset();
  board.set_input(sim::Input::Light, 200);
  labs::light_meter::Form1 form;
  form.show();
  QApplication::processEvents();
  std::uint8_t count = 0;
  for (auto _ : state) {
    board.set_input(sim::Input::Light, count++);
    form.Timer1.tick();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_LightMeterTick)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
