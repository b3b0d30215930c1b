// The chart control: its grid of cells, the settings tree and how both reach the
// drawn Qt Charts objects, and the copy to the clipboard.
#include <korva/automation/runtime_error.h>
#include <korva/forms/chart.h>

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineSeries>
#include <QMimeData>
#include <QValueAxis>
#include <array>
#include <functional>
#include <string>
#include <gtest/gtest.h>

namespace {

using korva::automation::RuntimeError;
using korva::forms::Axis;
using korva::forms::Chart;
namespace err = korva::automation::err;

// The y values the line is drawn through, in row order.
std::vector<double> drawn_y(const Chart& chart, int column = 1) {
  std::vector<double> ys;
  for (const QPointF& p : chart.qt_series(column).points()) ys.push_back(p.y());
  return ys;
}

std::vector<QString> column_text(const Chart& chart, int column = 1) {
  std::vector<QString> cells;
  for (int r = 1; r <= chart.row_count(); ++r) cells.push_back(chart.cell(r, column));
  return cells;
}

void set_fixed_scale(Chart& chart, double minimum, double maximum, std::int16_t divisions) {
  auto& scale = chart.plot().axis(Axis::Value).value_scale();
  scale.set_automatic(false);
  scale.set_maximum(maximum);
  scale.set_minimum(minimum);
  scale.set_major_division(divisions);
}

TEST(Chart, GrowingTheGridAddsZerosAndKeepsWhatWasThere) {
  Chart chart;
  chart.set_row(2);
  chart.set_data("7");
  chart.set_row_count(10);
  chart.set_column_count(2);
  EXPECT_EQ(column_text(chart, 1),
            (std::vector<QString>{"0", "7", "0", "0", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(column_text(chart, 2), std::vector<QString>(10, "0"));
  EXPECT_EQ(chart.plot().series_collection().count(), 2);
  EXPECT_EQ(drawn_y(chart, 2), std::vector<double>(10, 0.0));
}

TEST(Chart, ShrinkingTheGridPullsTheCurrentCellIn) {
  Chart chart;
  chart.set_row_count(10);
  chart.set_column_count(3);
  chart.set_row(9);
  chart.set_column(3);
  chart.set_row_count(4);
  chart.set_column_count(1);
  EXPECT_EQ(chart.row(), 4);
  EXPECT_EQ(chart.column(), 1);
  chart.set_data("12");  // lands in the last row that is left
  EXPECT_EQ(chart.cell(4, 1), "12");
  EXPECT_EQ(chart.qt_series(1).count(), 4);
}

TEST(Chart, CurrentCellTextIsKeptAndRedrawn) {
  Chart chart;
  chart.set_row_count(3);
  chart.set_row(3);
  chart.set_data("250");
  chart.set_row(1);
  chart.set_data("175");
  chart.set_row(3);
  EXPECT_EQ(chart.data(), "250");
  EXPECT_EQ(drawn_y(chart), (std::vector<double>{175, 0, 250}));
  EXPECT_EQ(chart.qt_series(1).at(2).x(), 3.0);  // row 3 is the third category
}

TEST(Chart, TextThatIsNotANumberIsKeptButLeftOutOfTheLine) {
  Chart chart;
  chart.set_row_count(3);
  chart.set_row(2);
  chart.set_data("dark");
  EXPECT_EQ(chart.data(), "dark");
  ASSERT_EQ(chart.qt_series(1).count(), 2);
  EXPECT_EQ(chart.qt_series(1).at(0).x(), 1.0);
  EXPECT_EQ(chart.qt_series(1).at(1).x(), 3.0);
}

TEST(Chart, WholeDataBecomesRowsOfOneSeries) {
  Chart chart;
  chart.set_column_count(3);
  chart.set_row(4);
  const std::array<std::int16_t, 4> values{-32768, 0, 201, 32767};
  chart.set_chart_data(values);
  EXPECT_EQ(chart.column_count(), 1);
  EXPECT_EQ(chart.row_count(), 4);
  EXPECT_EQ(column_text(chart), (std::vector<QString>{"-32768", "0", "201", "32767"}));
  EXPECT_EQ(drawn_y(chart), (std::vector<double>{-32768, 0, 201, 32767}));
  EXPECT_EQ(chart.plot().series_collection().count(), 1);
}

TEST(Chart, FixedValueScaleReachesTheDrawnAxis) {
  Chart chart;
  set_fixed_scale(chart, 175, 255, 10);
  const QValueAxis& axis = chart.qt_value_axis(Axis::Value);
  EXPECT_EQ(axis.min(), 175.0);
  EXPECT_EQ(axis.max(), 255.0);
  EXPECT_EQ(axis.tickCount(), 11);  // a grid line every 8 counts, both edges included
}

// The value labels a chart of `height` pixels draws, after its layout.
std::vector<std::string> value_labels(Chart& chart, int height) {
  chart.resize(400, height);
  chart.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  std::vector<std::string> labels;
  const QRectF plot = chart.qt_chart().plotArea();
  for (QGraphicsItem* item : chart.qt_chart().scene()->items()) {
    const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
    if (text == nullptr || !text->isVisible()) continue;
    // Left of the plot: the first value axis's labels.
    const QString shown = text->toPlainText().trimmed();
    if (!shown.isEmpty() && text->sceneBoundingRect().right() <= plot.left() + 1) labels.push_back(shown.toStdString());
  }
  std::sort(labels.begin(), labels.end());
  return labels;
}

// A scale of many divisions on a low chart keeps readable labels: on every grid
// line where they fit, on every other (or fewer) where they do not, never "…".
TEST(Chart, ValueLabelsStayReadableOnALowChart) {
  const std::vector<std::string> every_line = {"200", "205", "210", "215", "220", "225",
                                           "230", "235", "240", "245", "250", "255"};
  Chart chart;
  set_fixed_scale(chart, 200, 255, 11);
  EXPECT_EQ(value_labels(chart, 600), every_line);
  const QValueAxis& axis = chart.qt_value_axis(Axis::Value);
  EXPECT_EQ(axis.tickType(), QValueAxis::TicksFixed);
  for (const int height : {200, 150}) {
    const std::vector<std::string> low = value_labels(chart, height);
    ASSERT_GE(low.size(), 3u) << height;
    EXPECT_LT(low.size(), every_line.size()) << height;
    for (const std::string& label : low)
      EXPECT_NE(std::find(every_line.begin(), every_line.end(), label), every_line.end())
          << "'" << label << "' at " << height;
    // The grid is the scale's still: labelled lines and minor ones between.
    EXPECT_EQ(axis.tickType(), QValueAxis::TicksDynamic) << height;
    EXPECT_EQ(axis.tickInterval() / (axis.minorTickCount() + 1), 5.0) << height;
    EXPECT_TRUE(axis.isMinorGridLineVisible());
  }
  EXPECT_EQ(value_labels(chart, 600), every_line);  // and back when it grows again
}

TEST(Chart, PointsOutsideAFixedRangeSitOnThePlotEdge) {
  Chart chart;
  set_fixed_scale(chart, 200, 255, 11);
  const std::array<std::int16_t, 5> values{0, 199, 200, 255, 300};
  chart.set_chart_data(values);
  EXPECT_EQ(drawn_y(chart), (std::vector<double>{200, 200, 200, 255, 255}));
  EXPECT_EQ(chart.cell(1, 1), "0");  // the data itself keeps the reading
}

TEST(Chart, AutomaticScaleCoversTheDataUnclipped) {
  Chart chart;
  const std::array<std::int16_t, 3> values{-20, 5, 130};
  chart.set_chart_data(values);
  const QValueAxis& axis = chart.qt_value_axis(Axis::Value);
  EXPECT_LE(axis.min(), -20.0);
  EXPECT_GE(axis.max(), 130.0);
  EXPECT_EQ(drawn_y(chart), (std::vector<double>{-20, 5, 130}));

  // Switching back to automatic after a fixed range stops the clipping.
  set_fixed_scale(chart, 0, 100, 5);
  EXPECT_EQ(drawn_y(chart), (std::vector<double>{0, 5, 100}));
  chart.plot().axis(Axis::Value).value_scale().set_automatic(true);
  EXPECT_EQ(drawn_y(chart), (std::vector<double>{-20, 5, 130}));
}

TEST(Chart, HiddenScalesHideLabelsAndLineButKeepTheGrid) {
  Chart chart;
  chart.plot().axis(Axis::Category).axis_scale().set_hide(true);
  chart.plot().axis(Axis::SecondValue).axis_scale().set_hide(true);
  EXPECT_FALSE(chart.qt_category_axis().labelsVisible());
  EXPECT_FALSE(chart.qt_category_axis().isLineVisible());
  EXPECT_TRUE(chart.qt_category_axis().isGridLineVisible());
  EXPECT_FALSE(chart.qt_value_axis(Axis::SecondValue).labelsVisible());
  EXPECT_TRUE(chart.qt_value_axis(Axis::Value).labelsVisible());
}

TEST(Chart, PensAndMarkersReachTheDrawing) {
  Chart chart;
  chart.plot().series_collection().item(1).pen().set_width(1.0f);
  chart.plot().axis(Axis::Category).axis_grid().major_pen().set_style(0);
  chart.set_show_markers(true);
  EXPECT_DOUBLE_EQ(chart.qt_series(1).pen().widthF(), chart.logicalDpiY() / 72.0);
  EXPECT_FALSE(chart.qt_category_axis().isGridLineVisible());
  EXPECT_TRUE(chart.qt_value_axis(Axis::Value).isGridLineVisible());
  EXPECT_TRUE(chart.qt_series(1).pointsVisible());
}

TEST(Chart, TitleTextReachesTheAxis) {
  Chart chart;
  chart.plot().axis(Axis::Value).axis_title().set_text(" ");
  EXPECT_EQ(chart.qt_value_axis(Axis::Value).titleText(), " ");
  EXPECT_EQ(chart.plot().axis(Axis::Value).axis_title().text(), " ");
}

// Each bad setting raises its run-time error and leaves the chart as it was.
TEST(Chart, BadSettingsRaiseAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(Chart&)> act;
    int number;
  };
  const std::vector<Case> cases = {
      {"row 0", [](Chart& c) { c.set_row(0); }, err::InvalidPropertyValue},
      {"row past the end", [](Chart& c) { c.set_row(11); }, err::InvalidPropertyValue},
      {"column past the end", [](Chart& c) { c.set_column(2); }, err::InvalidPropertyValue},
      {"no rows", [](Chart& c) { c.set_row_count(0); }, err::InvalidPropertyValue},
      {"negative columns", [](Chart& c) { c.set_column_count(-1); }, err::InvalidPropertyValue},
      {"a bar chart", [](Chart& c) { c.set_chart_type(1); }, err::InvalidPropertyValue},
      {"no divisions", [](Chart& c) { c.plot().axis(1).value_scale().set_major_division(0); },
       err::InvalidPropertyValue},
      {"pen style 6", [](Chart& c) { c.plot().series_collection().item(1).pen().set_style(6); },
       err::InvalidPropertyValue},
      {"negative pen width", [](Chart& c) { c.plot().series_collection().item(1).pen().set_width(-1); },
       err::InvalidPropertyValue},
      {"empty whole data", [](Chart& c) { c.set_chart_data({}); }, err::InvalidPropertyValue},
      {"axis 3", [](Chart& c) { c.plot().axis(3); }, err::InvalidProcedureCall},
      {"series 2", [](Chart& c) { c.plot().series_collection().item(2); }, err::InvalidProcedureCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chart chart;
    chart.set_row_count(10);
    chart.set_row(10);
    chart.set_data("201");
    try {
      c.act(chart);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number);
    }
    EXPECT_EQ(chart.row_count(), 10);
    EXPECT_EQ(chart.column_count(), 1);
    EXPECT_EQ(chart.row(), 10);
    EXPECT_EQ(chart.data(), "201");
    EXPECT_EQ(chart.chart_type(), Chart::kLine2d);
    EXPECT_EQ(chart.plot().axis(1).value_scale().major_division(), 5);
    EXPECT_EQ(chart.plot().series_collection().item(1).pen().style(), 1);
    EXPECT_GT(chart.plot().series_collection().item(1).pen().width(), 0.0f);
  }
}

TEST(Chart, CopyPutsAPictureAndTabSeparatedDataOnTheClipboard) {
  Chart chart;
  chart.resize(473, 329);
  chart.set_column_count(2);
  chart.set_row_count(3);
  chart.set_row(2);
  chart.set_column(2);
  chart.set_data("230");
  QApplication::clipboard()->clear();

  chart.edit_copy();

  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasImage());
  const QImage image = qvariant_cast<QImage>(mime->imageData());
  EXPECT_EQ(image.size(), QSize(473, 329));
  EXPECT_EQ(mime->text(), "0\t0\n0\t230\n0\t0\n");
}

}  // namespace
