// The chart control: a grid of data points drawn as a two-dimensional line chart
// on Qt Charts. Rows are the points along the category (horizontal) axis, row 1
// leftmost; columns are series. One cell at a time is selected by the current row
// and column and its data is read and written as text; the whole grid can also be
// set at once from an array. The look is reached through a small object tree:
//
//   Chart -> Plot -> Axis (0 category, 1 value, 2 second value)
//                      -> AxisScale  (hide flag)
//                      -> ValueScale (automatic, minimum, maximum, major divisions)
//                      -> AxisTitle  (text)
//                      -> AxisGrid   -> Pen (the major grid lines)
//                 -> SeriesCollection -> Series (one per column) -> Pen (the line)
//
// Bad settings raise korva::automation::RuntimeError and change nothing.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "korva/forms/form.h"
#include "korva/forms/twips.h"

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QLineSeries;
class QCategoryAxis;
class QValueAxis;
QT_END_NAMESPACE

namespace korva::forms {

class Chart;

// A line's pen: its style and its width in points (1/72 inch).
class Pen {
 public:
  enum Style : int { None = 0, Solid = 1, Dash = 2, Dot = 3, DashDot = 4, DashDotDot = 5 };

  int style() const { return style_; }
  void set_style(int style);  // one of Style; 380 otherwise
  float width() const { return width_; }
  void set_width(float points);  // 0 or more; 380 otherwise

 private:
  friend class Chart;
  friend class AxisGrid;
  friend class Series;
  Pen(Chart& owner, int style, float width) : owner_(owner), style_(style), width_(width) {}
  Chart& owner_;
  int style_;
  float width_;
};

// Whether an axis shows its scale: its labels, tick marks and axis line. The grid
// lines are the axis grid's business and stay as its pen says.
class AxisScale {
 public:
  bool hide() const { return hide_; }
  void set_hide(bool hide);

 private:
  friend class Axis;
  explicit AxisScale(Chart& owner) : owner_(owner) {}
  Chart& owner_;
  bool hide_ = false;
};

// The range of a value axis. While automatic, the range is chosen from the data
// and the stored minimum, maximum and divisions wait unused; setting them does not
// switch the automatic range off.
class ValueScale {
 public:
  bool automatic() const { return automatic_; }
  void set_automatic(bool automatic);
  double minimum() const { return minimum_; }
  void set_minimum(double minimum);
  double maximum() const { return maximum_; }
  void set_maximum(double maximum);
  std::int16_t major_division() const { return major_division_; }
  void set_major_division(std::int16_t divisions);  // 1 or more; 380 otherwise

 private:
  friend class Axis;
  explicit ValueScale(Chart& owner) : owner_(owner) {}
  Chart& owner_;
  bool automatic_ = true;
  double minimum_ = 0.0;
  double maximum_ = 100.0;
  std::int16_t major_division_ = 5;
};

class AxisTitle {
 public:
  const QString& text() const { return text_; }
  void set_text(const QString& text);

 private:
  friend class Axis;
  explicit AxisTitle(Chart& owner) : owner_(owner) {}
  Chart& owner_;
  QString text_;
};

// The grid lines an axis draws across the plot at its divisions.
class AxisGrid {
 public:
  Pen& major_pen() { return major_pen_; }
  const Pen& major_pen() const { return major_pen_; }

 private:
  friend class Axis;
  explicit AxisGrid(Chart& owner);
  Pen major_pen_;
};

class Axis {
 public:
  // The axes by number.
  enum Id : int { Category = 0, Value = 1, SecondValue = 2 };

  Id id() const { return id_; }
  AxisScale& axis_scale() { return scale_; }
  ValueScale& value_scale() { return value_scale_; }  // no effect on the category axis
  AxisTitle& axis_title() { return title_; }
  AxisGrid& axis_grid() { return grid_; }
  const AxisScale& axis_scale() const { return scale_; }
  const ValueScale& value_scale() const { return value_scale_; }
  const AxisTitle& axis_title() const { return title_; }
  const AxisGrid& axis_grid() const { return grid_; }

 private:
  friend class Plot;
  Axis(Chart& owner, Id id) : id_(id), scale_(owner), value_scale_(owner), title_(owner), grid_(owner) {}
  Id id_;
  AxisScale scale_;
  ValueScale value_scale_;
  AxisTitle title_;
  AxisGrid grid_;
};

// One column of the grid, drawn as one line.
class Series {
 public:
  Pen& pen() { return pen_; }
  const Pen& pen() const { return pen_; }

 private:
  friend class SeriesCollection;
  explicit Series(Chart& owner);
  Pen pen_;
};

// The series of the chart, one per column, numbered from 1.
class SeriesCollection {
 public:
  int count() const { return static_cast<int>(series_.size()); }
  Series& item(int index);  // 1 to count(); 5 otherwise
  const Series& item(int index) const;

 private:
  friend class Chart;
  friend class Plot;
  explicit SeriesCollection(Chart& owner) : owner_(owner) {}
  void resize(int count);
  Chart& owner_;
  std::vector<std::unique_ptr<Series>> series_;
};

class Plot {
 public:
  Axis& axis(int id);  // Axis::Id; 5 otherwise
  const Axis& axis(int id) const;
  SeriesCollection& series_collection() { return series_; }
  const SeriesCollection& series_collection() const { return series_; }

 private:
  friend class Chart;
  explicit Plot(Chart& owner);
  std::array<Axis, 3> axes_;
  SeriesCollection series_;
};

struct ChartSpec {
  QString name;
  Place place;
  int tab = 0;
};

class Chart : public QWidget {
  Q_OBJECT

 public:
  // The one chart type there is: the two-dimensional line chart.
  static constexpr std::int32_t kLine2d = 3;

  // A new chart: one series of five points, every cell 0.
  explicit Chart(QWidget* parent = nullptr);
  // The same, placed on a form or frame.
  Chart(Container& container, const ChartSpec& design);
  ~Chart() override;

  // The grid's size. New cells hold 0; cells cut off are gone. The current row and
  // column move in when they fall outside. 1 or more; 380 otherwise.
  std::int16_t column_count() const;
  void set_column_count(std::int16_t count);
  std::int16_t row_count() const;
  void set_row_count(std::int16_t count);

  std::int32_t chart_type() const { return chart_type_; }
  void set_chart_type(std::int32_t type);  // kLine2d; 380 otherwise

  // The current cell. 1 to the count; 380 otherwise.
  std::int16_t row() const { return row_; }
  void set_row(std::int16_t row);
  std::int16_t column() const { return column_; }
  void set_column(std::int16_t column);

  // The current cell's data, kept as the text it was given. A cell whose text is
  // not a number is left out of the line.
  QString data() const;
  void set_data(const QString& text);

  // The whole data at once: n values become n rows of one series, element 0 in
  // row 1. The current cell goes to row 1, column 1. An empty array raises 380.
  void set_chart_data(std::span<const std::int16_t> values);

  // Any cell, without moving the current one (1-based).
  QString cell(int row, int column) const;

  Plot& plot() { return plot_; }
  const Plot& plot() const { return plot_; }

  // Marks every data point with a dot, so that single readings stand out.
  bool show_markers() const { return show_markers_; }
  void set_show_markers(bool show);

  // Puts the chart on the clipboard: a picture of it as it is drawn now, and its
  // data as tab-separated text (one line per row, one field per column) for
  // pasting into a spreadsheet.
  void edit_copy();
  QString data_as_text() const;

  // The Qt Charts objects the chart is drawn with (read them, do not change them).
  const QChart& qt_chart() const;
  const QLineSeries& qt_series(int column) const;  // 1-based
  const QCategoryAxis& qt_category_axis() const;
  const QValueAxis& qt_value_axis(int id) const;  // Axis::Value or Axis::SecondValue

 private:
  friend class Pen;
  friend class AxisScale;
  friend class ValueScale;
  friend class AxisTitle;
  friend class SeriesCollection;

  void redraw();

  void apply_axes();
  void apply_series();
  void apply_value_range(QValueAxis& qt_axis, const ValueScale& scale) const;
  void fit_value_labels();
  std::vector<double> drawn_values(int column) const;

  std::vector<std::vector<QString>> cells_;  // [column][row], 0-based
  std::int16_t row_ = 1;
  std::int16_t column_ = 1;
  std::int32_t chart_type_ = kLine2d;
  bool show_markers_ = false;
  Plot plot_;

  QChartView* view_;
  QChart* chart_;
  QCategoryAxis* category_axis_;
  QValueAxis* value_axis_;
  QValueAxis* second_value_axis_;
  std::vector<QLineSeries*> lines_;  // one per column, owned by chart_
};

}  // namespace korva::forms
