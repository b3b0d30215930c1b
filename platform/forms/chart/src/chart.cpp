#include "korva/forms/chart.h"

#include <korva/automation/runtime_error.h>
#include <korva/automation/variant.h>
#include <korva/forms/form.h>

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QLineSeries>
#include <QMimeData>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace korva::forms {

namespace automation = korva::automation;

namespace {

constexpr const char* kSource = "Chart";
constexpr int kInitialRows = 5;
constexpr int kInitialColumns = 1;

// The look: a white page, a light grey grid, a strong line.
const QColor kLineColour(0x1f, 0x5f, 0xbf);
const QColor kGridColour(0xc8, 0xc8, 0xc8);
const QColor kAxisColour(0x50, 0x50, 0x50);
constexpr float kLineWidth = 1.5f;  // points
constexpr float kGridWidth = 0.75f;

[[noreturn]] void invalid_property_value() {
  throw automation::RuntimeError(automation::err::InvalidPropertyValue, kSource);
}

[[noreturn]] void invalid_argument() {
  throw automation::RuntimeError(automation::err::InvalidProcedureCall, kSource);
}

// The number a cell's text stands for, by the same conversion a program uses when
// it reads the cell back as a number; none for text that does not convert.
std::optional<double> cell_number(const QString& text) {
  try {
    const double v = automation::to_double(automation::Variant(text.toStdString()));
    if (std::isfinite(v)) return v;
  } catch (const automation::RuntimeError&) {
  }
  return std::nullopt;
}

Qt::PenStyle qt_pen_style(int style) {
  switch (style) {
    case Pen::None: return Qt::NoPen;
    case Pen::Solid: return Qt::SolidLine;
    case Pen::Dash: return Qt::DashLine;
    case Pen::Dot: return Qt::DotLine;
    case Pen::DashDot: return Qt::DashDotLine;
    case Pen::DashDotDot: return Qt::DashDotDotLine;
  }
  return Qt::SolidLine;
}

}  // namespace

// ---- the settings objects --------------------------------------------------

void Pen::set_style(int style) {
  if (style < None || style > DashDotDot) invalid_property_value();
  style_ = style;
  owner_.redraw();
}

void Pen::set_width(float points) {
  if (!(points >= 0.0f) || !std::isfinite(points)) invalid_property_value();
  width_ = points;
  owner_.redraw();
}

void AxisScale::set_hide(bool hide) {
  hide_ = hide;
  owner_.redraw();
}

void ValueScale::set_automatic(bool automatic) {
  automatic_ = automatic;
  owner_.redraw();
}

void ValueScale::set_minimum(double minimum) {
  if (!std::isfinite(minimum)) invalid_property_value();
  minimum_ = minimum;
  owner_.redraw();
}

void ValueScale::set_maximum(double maximum) {
  if (!std::isfinite(maximum)) invalid_property_value();
  maximum_ = maximum;
  owner_.redraw();
}

void ValueScale::set_major_division(std::int16_t divisions) {
  if (divisions < 1) invalid_property_value();
  major_division_ = divisions;
  owner_.redraw();
}

void AxisTitle::set_text(const QString& text) {
  text_ = text;
  owner_.redraw();
}

AxisGrid::AxisGrid(Chart& owner) : major_pen_(owner, Pen::Solid, kGridWidth) {}

Series::Series(Chart& owner) : pen_(owner, Pen::Solid, kLineWidth) {}

Series& SeriesCollection::item(int index) {
  if (index < 1 || index > count()) invalid_argument();
  return *series_[index - 1];
}

const Series& SeriesCollection::item(int index) const {
  if (index < 1 || index > count()) invalid_argument();
  return *series_[index - 1];
}

void SeriesCollection::resize(int count) {
  while (this->count() > count) series_.pop_back();
  while (this->count() < count) series_.push_back(std::unique_ptr<Series>(new Series(owner_)));
}

Plot::Plot(Chart& owner)
    : axes_{{Axis(owner, Axis::Category), Axis(owner, Axis::Value), Axis(owner, Axis::SecondValue)}},
      series_(owner) {}

Axis& Plot::axis(int id) {
  if (id < Axis::Category || id > Axis::SecondValue) invalid_argument();
  return axes_[static_cast<std::size_t>(id)];
}

const Axis& Plot::axis(int id) const {
  if (id < Axis::Category || id > Axis::SecondValue) invalid_argument();
  return axes_[static_cast<std::size_t>(id)];
}

// ---- the chart ---------------------------------------------------------------

Chart::Chart(QWidget* parent)
    : QWidget(parent),
      cells_(kInitialColumns, std::vector<QString>(kInitialRows, QStringLiteral("0"))),
      plot_(*this),
      view_(new QChartView(this)),
      chart_(new QChart()),
      category_axis_(new QCategoryAxis(chart_)),
      value_axis_(new QValueAxis(chart_)),
      second_value_axis_(new QValueAxis(chart_)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // The view owns the chart from here on. The empty chart it made for itself is
  // only released by setChart, not deleted.
  QChart* const placeholder = view_->chart();
  view_->setChart(chart_);
  delete placeholder;
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setFocusPolicy(Qt::NoFocus);  // nothing on the chart answers keys
  view_->setBackgroundBrush(Qt::white);
  // Moving point markers leave traces under the view's minimal updates; the chart
  // is small, so it is repainted whole.
  view_->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

  chart_->legend()->hide();
  chart_->setBackgroundRoundness(0);
  chart_->setBackgroundBrush(Qt::white);
  chart_->setMargins(QMargins(2, 8, 8, 2));
  chart_->setPlotAreaBackgroundBrush(Qt::white);
  chart_->setPlotAreaBackgroundPen(QPen(kGridColour.darker(115), 1.0));
  chart_->setPlotAreaBackgroundVisible(true);
  chart_->addAxis(category_axis_, Qt::AlignBottom);
  chart_->addAxis(value_axis_, Qt::AlignLeft);
  chart_->addAxis(second_value_axis_, Qt::AlignRight);
  category_axis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
  second_value_axis_->setGridLineVisible(false);
  second_value_axis_->setMinorGridLineVisible(false);

  plot_.series_.resize(kInitialColumns);
  // How many value labels fit depends on the chart's height, known after layout.
  connect(chart_, &QChart::plotAreaChanged, this, [this] { fit_value_labels(); });
  redraw();
}

Chart::Chart(Container& container, const ChartSpec& design) : Chart(container.client()) {
  Form::place(container, this, design.name, design.place, design.tab);
}

Chart::~Chart() = default;

std::int16_t Chart::column_count() const { return static_cast<std::int16_t>(cells_.size()); }

std::int16_t Chart::row_count() const { return static_cast<std::int16_t>(cells_.front().size()); }

void Chart::set_column_count(std::int16_t count) {
  if (count < 1) invalid_property_value();
  cells_.resize(static_cast<std::size_t>(count),
                std::vector<QString>(static_cast<std::size_t>(row_count()), QStringLiteral("0")));
  plot_.series_.resize(count);
  column_ = std::min(column_, count);
  redraw();
}

void Chart::set_row_count(std::int16_t count) {
  if (count < 1) invalid_property_value();
  for (auto& column : cells_) column.resize(static_cast<std::size_t>(count), QStringLiteral("0"));
  row_ = std::min(row_, count);
  redraw();
}

void Chart::set_chart_type(std::int32_t type) {
  if (type != kLine2d) invalid_property_value();
  chart_type_ = type;
}

void Chart::set_row(std::int16_t row) {
  if (row < 1 || row > row_count()) invalid_property_value();
  row_ = row;
}

void Chart::set_column(std::int16_t column) {
  if (column < 1 || column > column_count()) invalid_property_value();
  column_ = column;
}

QString Chart::data() const { return cell(row_, column_); }

void Chart::set_data(const QString& text) {
  cells_[static_cast<std::size_t>(column_ - 1)][static_cast<std::size_t>(row_ - 1)] = text;
  redraw();
}

void Chart::set_chart_data(std::span<const std::int16_t> values) {
  if (values.empty() || values.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
    invalid_property_value();
  std::vector<QString> column;
  column.reserve(values.size());
  for (std::int16_t v : values) column.push_back(QString::number(v));
  cells_.assign(1, std::move(column));
  plot_.series_.resize(1);
  row_ = 1;
  column_ = 1;
  redraw();
}

QString Chart::cell(int row, int column) const {
  if (column < 1 || column > column_count() || row < 1 || row > row_count()) invalid_argument();
  return cells_[static_cast<std::size_t>(column - 1)][static_cast<std::size_t>(row - 1)];
}

void Chart::set_show_markers(bool show) {
  show_markers_ = show;
  redraw();
}

QString Chart::data_as_text() const {
  QString text;
  for (int r = 1; r <= row_count(); ++r) {
    for (int c = 1; c <= column_count(); ++c) {
      if (c > 1) text += QLatin1Char('\t');
      text += cell(r, c);
    }
    text += QLatin1Char('\n');
  }
  return text;
}

void Chart::edit_copy() {
  auto* mime = new QMimeData();
  mime->setImageData(view_->grab().toImage());
  mime->setText(data_as_text());
  QApplication::clipboard()->setMimeData(mime);  // the clipboard takes ownership
}

const QChart& Chart::qt_chart() const { return *chart_; }

const QLineSeries& Chart::qt_series(int column) const {
  if (column < 1 || column > static_cast<int>(lines_.size())) invalid_argument();
  return *lines_[static_cast<std::size_t>(column - 1)];
}

const QCategoryAxis& Chart::qt_category_axis() const { return *category_axis_; }

const QValueAxis& Chart::qt_value_axis(int id) const {
  if (id == Axis::Value) return *value_axis_;
  if (id == Axis::SecondValue) return *second_value_axis_;
  invalid_argument();
}

// Every change of data or settings redraws the whole chart: a data change can move
// an automatic value range, a range change moves the clipped points.
void Chart::redraw() {
  apply_series();
  apply_axes();
}

// The y a cell is drawn at: its number, held inside a fixed value range so that a
// point beyond it sits on the plot's edge; none for text that is not a number.
std::vector<double> Chart::drawn_values(int column) const {
  const ValueScale& scale = plot_.axis(Axis::Value).value_scale();
  const bool clamp = !scale.automatic() && scale.minimum() < scale.maximum();
  std::vector<double> values;
  for (const QString& text : cells_[static_cast<std::size_t>(column - 1)]) {
    std::optional<double> v = cell_number(text);
    if (!v) {
      values.push_back(std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    values.push_back(clamp ? std::clamp(*v, scale.minimum(), scale.maximum()) : *v);
  }
  return values;
}

void Chart::apply_series() {
  const qreal px_per_point = logicalDpiY() / 72.0;
  while (lines_.size() > cells_.size()) {
    QLineSeries* line = lines_.back();
    lines_.pop_back();
    chart_->removeSeries(line);
    delete line;
  }
  while (lines_.size() < cells_.size()) {
    auto* line = new QLineSeries();
    chart_->addSeries(line);
    line->attachAxis(category_axis_);
    line->attachAxis(value_axis_);
    lines_.push_back(line);
  }
  for (int c = 1; c <= column_count(); ++c) {
    QLineSeries& line = *lines_[static_cast<std::size_t>(c - 1)];
    const Pen& pen = plot_.series_collection().item(c).pen();
    QPen qt_pen(c == 1 ? kLineColour : QColor::fromHsv((215 + 70 * (c - 1)) % 360, 200, 190));
    qt_pen.setStyle(qt_pen_style(pen.style()));
    qt_pen.setWidthF(pen.width() * px_per_point);
    qt_pen.setCapStyle(Qt::RoundCap);
    qt_pen.setJoinStyle(Qt::RoundJoin);
    line.setPen(qt_pen);
    line.setPointsVisible(show_markers_);
    line.setMarkerSize(std::max<qreal>(5.0, 3.0 * pen.width() * px_per_point));

    QList<QPointF> points;
    const std::vector<double> values = drawn_values(c);
    for (std::size_t r = 0; r < values.size(); ++r)
      if (!std::isnan(values[r])) points.append(QPointF(static_cast<double>(r + 1), values[r]));
    line.replace(points);
  }
}

void Chart::apply_value_range(QValueAxis& qt_axis, const ValueScale& scale) const {
  if (!scale.automatic() && scale.minimum() < scale.maximum()) {
    qt_axis.setRange(scale.minimum(), scale.maximum());
    qt_axis.setTickType(QValueAxis::TicksFixed);
    qt_axis.setTickCount(scale.major_division() + 1);
    qt_axis.setMinorTickCount(0);
    return;
  }
  qt_axis.setTickType(QValueAxis::TicksFixed);
  qt_axis.setMinorTickCount(0);
  // The automatic range: from zero or the lowest value to the highest, widened to
  // round numbers.
  double lo = 0.0, hi = 0.0;
  for (int c = 1; c <= column_count(); ++c)
    for (const QString& text : cells_[static_cast<std::size_t>(c - 1)])
      if (std::optional<double> v = cell_number(text)) {
        lo = std::min(lo, *v);
        hi = std::max(hi, *v);
      }
  if (hi - lo < 1.0) hi = lo + 1.0;
  qt_axis.setRange(lo, hi);
  qt_axis.applyNiceNumbers();
}

void Chart::apply_axes() {
  const qreal px_per_point = logicalDpiY() / 72.0;

  // The category axis: one category per row, the point in its middle.
  if (category_axis_->count() != row_count()) {
    for (const QString& label : category_axis_->categoriesLabels()) category_axis_->remove(label);
    category_axis_->setStartValue(0.5);
    for (int r = 1; r <= row_count(); ++r) category_axis_->append(QString::number(r), r + 0.5);
    category_axis_->setRange(0.5, row_count() + 0.5);
  }

  apply_value_range(*value_axis_, plot_.axis(Axis::Value).value_scale());
  const ValueScale& second = plot_.axis(Axis::SecondValue).value_scale();
  if (second.automatic()) {
    second_value_axis_->setRange(value_axis_->min(), value_axis_->max());
    second_value_axis_->setTickCount(value_axis_->tickCount());
  } else {
    apply_value_range(*second_value_axis_, second);
  }

  struct Binding {
    const Axis& axis;
    QAbstractAxis& qt_axis;
  };
  const Binding bindings[] = {{plot_.axis(Axis::Category), *category_axis_},
                              {plot_.axis(Axis::Value), *value_axis_},
                              {plot_.axis(Axis::SecondValue), *second_value_axis_}};
  for (const Binding& b : bindings) {
    const bool shown = !b.axis.axis_scale().hide();
    b.qt_axis.setLabelsVisible(shown);
    b.qt_axis.setLineVisible(shown);
    b.qt_axis.setLinePen(QPen(kAxisColour, px_per_point * 0.75));
    b.qt_axis.setLabelsColor(kAxisColour);
    b.qt_axis.setTitleText(b.axis.axis_title().text());
    b.qt_axis.setTitleVisible(!b.axis.axis_title().text().isEmpty());

    const Pen& grid = b.axis.axis_grid().major_pen();
    QPen grid_pen(kGridColour, grid.width() * px_per_point, qt_pen_style(grid.style()));
    b.qt_axis.setGridLinePen(grid_pen);
  }
  // Only the first value axis draws grid lines across the plot.
  category_axis_->setGridLineVisible(plot_.axis(Axis::Category).axis_grid().major_pen().style() != Pen::None);
  value_axis_->setGridLineVisible(plot_.axis(Axis::Value).axis_grid().major_pen().style() != Pen::None);
  second_value_axis_->setGridLineVisible(false);
  value_axis_->setLabelFormat(QStringLiteral("%g"));
  second_value_axis_->setLabelFormat(QStringLiteral("%g"));
  fit_value_labels();
}

// Qt Charts draws a label that is higher than its share of the axis as "…", and
// a fixed scale of many divisions on a low plot (a small window, a screen of few
// dots per inch) loses every label so. Then only every k-th grid line carries a
// label, from the minimum up, and the lines between are drawn as minor grid
// lines of the same pen: the grid stays the scale's, and the labels are read.
void Chart::fit_value_labels() {
  // A vertical axis spans the chart's whole content, not only the plot.
  const qreal height = chart_->size().height() - chart_->margins().top() - chart_->margins().bottom();
  for (const Axis::Id id : {Axis::Value, Axis::SecondValue}) {
    QValueAxis& axis = id == Axis::Value ? *value_axis_ : *second_value_axis_;
    const ValueScale& scale = plot_.axis(id).value_scale();
    const int divisions = scale.major_division();
    if (scale.automatic() || !(scale.minimum() < scale.maximum()) || divisions < 2 || height <= 0) continue;
    // Qt Charts gives each label the axis's height over the labels drawn, less
    // 4 pixels of padding above and below (the plot's height decides nothing
    // more: it is the chart's that the axis spans), and a label takes the height of a
    // text item of the labels' font with half a pixel of margin all round.
    constexpr qreal kPadding = 2 * 4.0;
    QGraphicsTextItem sample;
    sample.document()->setDocumentMargin(0.5);
    sample.setFont(axis.labelsFont());
    sample.setPlainText(QStringLiteral("0"));
    const qreal label_height = sample.boundingRect().height();
    int every = 1;
    while (every < divisions && height / (divisions / every + 1) - kPadding < label_height) ++every;
    const bool thinned = axis.tickType() == QValueAxis::TicksDynamic;
    if (every == 1) {
      if (thinned) {
        axis.setTickType(QValueAxis::TicksFixed);
        axis.setTickCount(divisions + 1);
        axis.setMinorTickCount(0);
      }
      continue;
    }
    const double interval = (scale.maximum() - scale.minimum()) / divisions * every;
    if (thinned && axis.tickInterval() == interval) continue;
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(scale.minimum());
    axis.setTickInterval(interval);
    axis.setMinorTickCount(every - 1);
    axis.setMinorGridLinePen(axis.gridLinePen());
    axis.setMinorGridLineVisible(axis.isGridLineVisible());
  }
}

}  // namespace korva::forms
