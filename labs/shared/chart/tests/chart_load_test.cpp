// What the load handler of each of the three light charts sets up, on the real
// board control and the virtual board: one row of the table per program.
#include <functional>
#include <memory>

#include "korva/labs/chart/chart_test.h"
#include "light_chart/form1.h"
#include "light_chart_copy/form1.h"
#include "light_chart_ring/form1.h"

namespace korva::labs {
namespace {

using testing::LightChartTest;

using forms::Axis;
using forms::Pen;

// The width of a line that no load handler sets: the chart's own.
float chart_line_width() {
  const forms::Chart fresh;
  return fresh.plot().series_collection().item(1).pen().width();
}

struct LoadCase {
  const char* program;
  std::function<std::unique_ptr<ChartWindow>()> make;
  const char* title;
  double minimum;
  std::int16_t major_divisions;
  bool markers;
  bool thin_line;  // 1 point, not the chart's own width
  int category_grid;  // the category axis grid's pen style
};

class ChartLoad : public LightChartTest, public ::testing::WithParamInterface<LoadCase> {};

template <class Form>
std::unique_ptr<ChartWindow> make() {
  return std::make_unique<Form>();
}

const LoadCase kCases[] = {
    {"light_chart", make<light_chart::Form1>, "Light Ch", 175.0, 10, false, false, Pen::Solid},
    {"light_chart_copy", make<light_chart_copy::Form1>, "Light Ch", 175.0, 10, false, false,
     Pen::Solid},
    {"light_chart_ring", make<light_chart_ring::Form1>, "Form1", 200.0, 11, true, true, Pen::None},
};

TEST_P(ChartLoad, OneLineOfTenOnAFixedScaleOfTheUpperLightRange) {
  const LoadCase& c = GetParam();
  const std::unique_ptr<ChartWindow> form = c.make();
  const auto& chart = form->MSChart1;
  EXPECT_EQ(form->windowTitle(), c.title);
  EXPECT_EQ(chart.column_count(), 1);
  EXPECT_EQ(chart.row_count(), 10);
  EXPECT_EQ(chart.chart_type(), 3);
  EXPECT_TRUE(chart.plot().axis(Axis::Category).axis_scale().hide());
  EXPECT_TRUE(chart.plot().axis(Axis::SecondValue).axis_scale().hide());
  EXPECT_FALSE(chart.plot().axis(Axis::Value).axis_scale().hide());
  EXPECT_EQ(chart.plot().axis(Axis::Value).axis_title().text(), " ");
  const auto& scale = chart.plot().axis(Axis::Value).value_scale();
  EXPECT_FALSE(scale.automatic());
  EXPECT_EQ(scale.minimum(), c.minimum);
  EXPECT_EQ(scale.maximum(), 255.0);
  EXPECT_EQ(scale.major_division(), c.major_divisions);
  EXPECT_EQ(chart.show_markers(), c.markers);
  EXPECT_EQ(chart.plot().series_collection().item(1).pen().width(),
            c.thin_line ? 1.0f : chart_line_width());
  EXPECT_EQ(chart.plot().axis(Axis::Category).axis_grid().major_pen().style(), c.category_grid);
  EXPECT_EQ(rows(chart), zeros_then(10, {}));
}

INSTANTIATE_TEST_SUITE_P(Programs, ChartLoad, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                           return std::string(info.param.program);
                         });

}  // namespace
}  // namespace korva::labs
