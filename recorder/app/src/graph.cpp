#include "graph.h"

#include <QBrush>
#include <QChart>
#include <QFont>
#include <QMouseEvent>
#include <QPen>
#include <algorithm>

namespace korva::recorder {

Graph::Graph(QWidget* parent)
    : QChartView(new QChart, parent), x_axis_(new QValueAxis), y_axis_(new QValueAxis) {
  chart()->addAxis(x_axis_, Qt::AlignBottom);
  chart()->addAxis(y_axis_, Qt::AlignLeft);
  chart()->legend()->setAlignment(Qt::AlignBottom);
  chart()->setMargins(QMargins(4, 4, 4, 4));
  setRenderHint(QPainter::Antialiasing, false);  // thousands of points a frame: crisp and fast
  band_ = new QGraphicsRectItem;
  band_->setBrush(QColor(30, 120, 220, 40));
  band_->setPen(Qt::NoPen);
  band_->setZValue(-1);
  band_->hide();
  chart()->scene()->addItem(band_);
  setMouseTracking(true);
}

std::size_t Graph::columns() const {
  return static_cast<std::size_t>(std::max(50.0, chart()->plotArea().width()));
}

void Graph::show_traces(const std::vector<Trace>& traces, double x_from, double x_to, double y_from, double y_to,
                        const QString& x_title, const QString& y_title) {
  while (series_.size() > traces.size()) {
    chart()->removeSeries(series_.back());
    delete series_.back();
    series_.pop_back();
  }
  while (series_.size() < traces.size()) {
    auto* series = new QLineSeries;
    chart()->addSeries(series);
    series->attachAxis(x_axis_);
    series->attachAxis(y_axis_);
    series_.push_back(series);
  }
  QList<QPointF> points;
  for (std::size_t i = 0; i < traces.size(); ++i) {
    const Trace& trace = traces[i];
    QLineSeries* series = series_[i];
    if (series->name() != trace.name) series->setName(trace.name);
    QPen pen(trace.color);
    pen.setWidthF(projector_ ? 4.0 : trace.dashed ? 1.5 : 1.0);
    if (trace.dashed) pen.setStyle(Qt::DashLine);
    if (series->pen() != pen) series->setPen(pen);
    points.clear();
    points.reserve(static_cast<qsizetype>(trace.points.size()));
    for (const Point& p : trace.points) points.append(QPointF(p.x, p.y));
    series->replace(points);
  }
  if (!(x_to > x_from)) x_to = x_from + 1;
  if (!(y_to > y_from)) y_from -= 0.5, y_to += 0.5;
  x_axis_->setRange(x_from, x_to);
  y_axis_->setRange(y_from, y_to);
  if (x_axis_->titleText() != x_title) x_axis_->setTitleText(x_title);
  if (y_axis_->titleText() != y_title) y_axis_->setTitleText(y_title);
  place_selection();
}

void Graph::clear_selection() {
  selection_.reset();
  band_->hide();
  emit selection_changed();
}

void Graph::select(double from, double to) {
  selection_ = std::minmax(from, to);
  place_selection();
  emit selection_changed();
}

void Graph::set_projector(bool on) {
  projector_ = on;
  QFont font = chart()->font();
  font.setPointSizeF(on ? 20 : 9);
  for (QValueAxis* axis : {x_axis_, y_axis_}) {
    axis->setLabelsFont(font);
    axis->setTitleFont(font);
    QPen grid = axis->gridLinePen();
    grid.setWidthF(on ? 2 : 1);
    axis->setGridLinePen(grid);
  }
  chart()->legend()->setFont(font);
  for (QLineSeries* series : series_) {
    QPen pen = series->pen();
    pen.setWidthF(on ? 4.0 : 1.0);
    series->setPen(pen);
  }
}

void Graph::place_selection() {
  if (!selection_) return;
  const QPointF a = chart()->mapToPosition(QPointF(selection_->first, y_axis_->max()));
  const QPointF b = chart()->mapToPosition(QPointF(selection_->second, y_axis_->min()));
  const QRectF area = chart()->plotArea();
  band_->setRect(QRectF(QPointF(std::max(a.x(), area.left()), area.top()),
                        QPointF(std::min(b.x(), area.right()), area.bottom()))
                     .normalized());
  band_->show();
}

void Graph::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && chart()->plotArea().contains(event->position())) {
    drag_from_ = chart()->mapToValue(event->position()).x();
    return;
  }
  QChartView::mousePressEvent(event);
}

void Graph::mouseMoveEvent(QMouseEvent* event) {
  const QPointF value = chart()->mapToValue(event->position());
  if (chart()->plotArea().contains(event->position())) emit hovered(value.x(), value.y());
  if (drag_from_) {
    selection_ = std::minmax(*drag_from_, value.x());
    place_selection();
  }
  QChartView::mouseMoveEvent(event);
}

void Graph::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_from_ && event->button() == Qt::LeftButton) {
    const double to = chart()->mapToValue(event->position()).x();
    if (to == *drag_from_) {
      clear_selection();
    } else {
      selection_ = std::minmax(*drag_from_, to);
      place_selection();
      emit selection_changed();
    }
    drag_from_.reset();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

void Graph::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  place_selection();
}

}  // namespace korva::recorder
