// The chart's share of a light chart's 100 ms tick: the ten cell moves of the
// shifting tick (each read back as a 16-bit integer, as the program does), the
// whole data of the ring's tick, and one full paint of the chart at its size on
// the form (473 x 329 pixels). Runs on the offscreen platform unless told otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <cstdlib>

#include "korva/automation/variant.h"
#include "korva/forms/chart.h"

namespace {

using korva::forms::Chart;

// A chart set up as light_chart's load handler leaves it.
void load(Chart& chart, double minimum, bool markers) {
  chart.resize(473, 329);
  chart.set_column_count(1);
  chart.set_row_count(10);
  chart.plot().axis(0).axis_scale().set_hide(true);
  chart.plot().axis(1).axis_title().set_text(QStringLiteral(" "));
  chart.plot().axis(1).value_scale().set_automatic(false);
  chart.plot().axis(2).axis_scale().set_hide(true);
  chart.plot().axis(1).value_scale().set_maximum(255);
  chart.plot().axis(1).value_scale().set_minimum(minimum);
  chart.plot().axis(1).value_scale().set_major_division(10);
  chart.set_show_markers(markers);
}

void BM_ShiftingTick(benchmark::State& state) {
  Chart chart;
  load(chart, 175, false);
  int n = 0;
  for (auto _ : state) {
    for (std::int16_t i = 1; i <= 9; ++i) {
      chart.set_row(static_cast<std::int16_t>(i + 1));
      const std::int16_t v =
          korva::automation::to_integer(korva::automation::Variant(chart.data().toStdString()));
      chart.set_row(i);
      chart.set_data(QString::number(v));
    }
    chart.set_row(10);
    chart.set_data(QString::number(180 + (n++ % 70)));
  }
}
BENCHMARK(BM_ShiftingTick);

void BM_RingTick(benchmark::State& state) {
  Chart chart;
  load(chart, 200, true);
  std::array<std::int16_t, 10> series{};
  int n = 0;
  for (auto _ : state) {
    series[static_cast<std::size_t>(n % 10)] = static_cast<std::int16_t>(200 + (n % 55));
    ++n;
    chart.set_chart_data(series);
  }
}
BENCHMARK(BM_RingTick);

void BM_Paint(benchmark::State& state) {
  Chart chart;
  load(chart, 200, state.range(0) != 0);
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    chart.render(&painter);
  }
}
BENCHMARK(BM_Paint)->Arg(0)->Arg(1)->ArgName("markers");

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
