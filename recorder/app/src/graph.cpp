#include "graph.h"

#include <QBrush>
#include <QChart>
#include <QFont>
#include <QLegend>
#include <QLegendMarker>
#include <QMouseEvent>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korva::recorder {

namespace {

// Okabe and Ito's colours for the colour-blind, darkest first so that the first
// runs stay apart in grey too; their yellow is left out (it vanishes on a white
// projected page), their reddish purple kept for the fits.
const std::array<QColor, 6> kRunColors = {QColor(0, 114, 178),  QColor(213, 94, 0),    QColor(0, 158, 115),
                                          QColor(0, 0, 0),      QColor(230, 159, 0),   QColor(86, 180, 233)};

// The inputs of one run: shades of its colour, towards white (more than 0) or
// black (less than 0). Solid lines all: a dashed line of a few thousand points
// takes the chart ten to a hundred times as long to draw.
constexpr std::array<double, 8> kInputShades = {0, 0.5, -0.45, 0.72, -0.7, 0.3, -0.25, 0.85};

QColor shade(QColor color, int input) {
  const double t = kInputShades[static_cast<std::size_t>(std::max(input, 0)) % kInputShades.size()];
  const int towards = t > 0 ? 255 : 0;
  const double a = std::abs(t);
  const auto mix = [&](int c) { return static_cast<int>(std::lround(c + (towards - c) * a)); };
  return {mix(color.red()), mix(color.green()), mix(color.blue())};
}

// A trace of at most this many points shows each as a marker: a sweep's steps, a
// slow run's samples.
constexpr std::size_t kMostMarked = 120;

// Z values among the chart's own: above its plot area's background (0) and below
// its grid (2) for the band; above the traces (4 and more) for what marks them.
constexpr qreal kBandZ = 1.5, kMarkZ = 20;

QLocale shown() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

}  // namespace

QColor Graph::run_color(int run) {
  return kRunColors[static_cast<std::size_t>(std::max(run, 0)) % kRunColors.size()];
}

QColor Graph::fit_color() { return {204, 121, 167}; }

Graph::Graph(QWidget* parent)
    : QChartView(new QChart, parent), x_axis_(new QValueAxis), y_axes_{new QValueAxis, new QValueAxis} {
  chart()->addAxis(x_axis_, Qt::AlignBottom);
  chart()->addAxis(y_axes_[0], Qt::AlignLeft);
  chart()->addAxis(y_axes_[1], Qt::AlignRight);
  y_axes_[1]->hide();
  // The grid follows the left axis's ticks only: two grids would cross.
  y_axes_[1]->setGridLineVisible(false);
  chart()->setLocalizeNumbers(true);
  chart()->legend()->setAlignment(Qt::AlignBottom);
  // A piece of each trace's line, as the graph draws it.
  chart()->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  chart()->setMargins(QMargins(4, 4, 4, 4));
  setRenderHint(QPainter::Antialiasing, false);  // thousands of points a frame: crisp and fast
  // The whole plot painted at each change: with the minimal update, pieces of a
  // trace drawn while the axes had another range stayed on the screen (bits of
  // the first second's curve under the finished run).
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  band_ = new QGraphicsRectItem;
  band_->setBrush(QColor(30, 120, 220, 60));
  band_->setPen(Qt::NoPen);
  band_->setZValue(kBandZ);
  band_->hide();
  chart()->scene()->addItem(band_);
  for (std::size_t i = 0; i < 2; ++i) {
    bounds_[i] = new QGraphicsLineItem;
    bounds_[i]->setPen(QPen(QColor(30, 90, 170), 1.5, Qt::SolidLine));
    bounds_[i]->setZValue(kMarkZ);
    bounds_[i]->hide();
    chart()->scene()->addItem(bounds_[i]);
    bound_labels_[i] = new QGraphicsSimpleTextItem;
    bound_labels_[i]->setBrush(QColor(30, 90, 170));
    bound_labels_[i]->setZValue(kMarkZ);
    bound_labels_[i]->hide();
    chart()->scene()->addItem(bound_labels_[i]);
  }
  shade_ = new QGraphicsPolygonItem;
  shade_->setBrush(QColor(204, 121, 167, 90));
  shade_->setPen(Qt::NoPen);
  shade_->setZValue(kBandZ);
  shade_->hide();
  chart()->scene()->addItem(shade_);
  marker_ = new QGraphicsEllipseItem;
  marker_->setPen(QPen(Qt::black, 1.5));
  marker_->setBrush(Qt::NoBrush);
  marker_->setZValue(kMarkZ);
  marker_->hide();
  chart()->scene()->addItem(marker_);
  setMouseTracking(true);
  show_traces({}, {});
}

std::size_t Graph::columns() const {
  return static_cast<std::size_t>(std::max(50.0, chart()->plotArea().width()));
}

void Graph::set_ticks(QValueAxis* axis, const Ticks& ticks) {
  // The interval never shrinks before the range does: a wide range at the last
  // narrow range's interval (0 to 255 at 0.0001) has millions of ticks to lay
  // out, a fifth of a second of the window's thread.
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(std::max(axis->tickInterval(), ticks.step));
  axis->setRange(ticks.from, ticks.to);
  axis->setTickInterval(ticks.step);
  axis->setLabelFormat(QString("%.%1%2").arg(ticks.precision).arg(QChar(ticks.format)));
}

void Graph::style(std::size_t i) {
  const Trace& trace = traces_[i];
  QLineSeries* series = series_[i];
  QPen pen(trace.fit ? fit_color() : shade(run_color(trace.run), trace.input));
  if (trace.fit) {
    // Wide and see-through: the samples under it still show.
    QColor color = pen.color();
    color.setAlpha(170);
    pen.setColor(color);
    pen.setWidthF(projector_ ? 6.0 : 3.0);
  } else {
    pen.setWidthF(projector_ ? 4.0 : 1.5);
  }
  if (series->pen() != pen) series->setPen(pen);
  const bool marked = !trace.fit && (markers_ || trace.points.size() <= kMostMarked);
  if (series->pointsVisible() != marked) series->setPointsVisible(marked);
  if (marked) series->setMarkerSize(projector_ ? 12 : 7);
}

void Graph::show_traces(const std::vector<Trace>& traces, const QString& x_title, const QString& y_title) {
  traces_ = traces;
  // The units, in the order the traces bring them: the first on the left axis,
  // the others on the right.
  QStringList units;
  for (const Trace& trace : traces_) {
    if (!trace.axis.isEmpty() && !units.contains(trace.axis)) units << trace.axis;
  }
  const auto axis_of = [&](const Trace& trace) { return units.indexOf(trace.axis) > 0 ? 1 : 0; };
  units_ = units;

  while (series_.size() > traces_.size()) {
    chart()->removeSeries(series_.back());
    delete series_.back();
    series_.pop_back();
    series_axis_.pop_back();
  }
  while (series_.size() < traces_.size()) {
    auto* series = new QLineSeries;
    chart()->addSeries(series);
    series->attachAxis(x_axis_);
    series->attachAxis(y_axes_[0]);
    series_.push_back(series);
    series_axis_.push_back(0);
  }
  double x_from = INFINITY, x_to = -INFINITY;
  std::array<double, 2> y_from{INFINITY, INFINITY}, y_to{-INFINITY, -INFINITY};
  QList<QPointF> points;
  for (std::size_t i = 0; i < traces_.size(); ++i) {
    const Trace& trace = traces_[i];
    QLineSeries* series = series_[i];
    const int axis = axis_of(trace);
    if (series_axis_[i] != axis) {
      series->detachAxis(y_axes_[static_cast<std::size_t>(series_axis_[i])]);
      series->attachAxis(y_axes_[static_cast<std::size_t>(axis)]);
      series_axis_[i] = axis;
    }
    if (series->name() != trace.name) series->setName(trace.name);
    for (QLegendMarker* marker : chart()->legend()->markers(series)) marker->setVisible(trace.legend);
    style(i);
    points.clear();
    points.reserve(static_cast<qsizetype>(trace.points.size()));
    for (const Point& p : trace.points) {
      points.append(QPointF(p.x, p.y));
      x_from = std::min(x_from, p.x), x_to = std::max(x_to, p.x);
      auto a = static_cast<std::size_t>(axis);
      y_from[a] = std::min(y_from[a], p.y), y_to[a] = std::max(y_to[a], p.y);
    }
    series->replace(points);
  }
  // Nothing drawn yet: a second of counts.
  if (!std::isfinite(x_from)) x_from = 0, x_to = 1;
  if (!std::isfinite(y_from[0])) y_from[0] = 0, y_to[0] = 255;
  x_ticks_ = nice_ticks(x_from, x_to);
  set_ticks(x_axis_, x_ticks_);
  for (std::size_t a = 0; a < 2; ++a) {
    if (!std::isfinite(y_from[a])) continue;
    y_ticks_[a] = nice_ticks(y_from[a], y_to[a]);
    set_ticks(y_axes_[a], y_ticks_[a]);
  }
  y_axes_[1]->setVisible(units.size() > 1);
  chart()->setLocale(shown());
  if (x_axis_->titleText() != x_title) x_axis_->setTitleText(x_title);
  const QString left = units.value(0, y_title), right = units.mid(1).join(", ");
  if (y_axes_[0]->titleText() != left) y_axes_[0]->setTitleText(left);
  if (y_axes_[1]->titleText() != right) y_axes_[1]->setTitleText(right);
  place_selection();
  place_marks();
}

int Graph::axis_for(const QString& unit) const { return units_.indexOf(unit) > 0 ? 1 : 0; }

void Graph::set_markers(bool on) {
  markers_ = on;
  for (std::size_t i = 0; i < series_.size(); ++i) style(i);
}

void Graph::set_shading(std::vector<Point> curve, int axis) {
  shading_ = std::move(curve);
  shading_axis_ = axis;
  place_marks();
}

void Graph::set_notes(std::vector<Note> notes) {
  notes_ = std::move(notes);
  while (note_rings_.size() > notes_.size()) {
    delete note_rings_.back();
    delete note_texts_.back();
    note_rings_.pop_back();
    note_texts_.pop_back();
  }
  while (note_rings_.size() < notes_.size()) {
    auto* ring = new QGraphicsEllipseItem;
    ring->setPen(QPen(QColor(60, 60, 60), 2));
    ring->setZValue(kMarkZ);
    chart()->scene()->addItem(ring);
    auto* text = new QGraphicsSimpleTextItem;
    text->setBrush(QColor(30, 30, 30));
    text->setZValue(kMarkZ);
    chart()->scene()->addItem(text);
    note_rings_.push_back(ring);
    note_texts_.push_back(text);
  }
  place_marks();
}

void Graph::place_marks() {
  if (shading_.size() < 2) {
    shade_->hide();
  } else {
    // Down to y = 0, or to the axis's edge where 0 is off the graph.
    const QValueAxis* y = y_axes_[shading_axis_ == 1 ? 1 : 0];
    const double base = std::clamp(0.0, y->min(), y->max());
    QPolygonF polygon;
    polygon << position_of(shading_.front().x, base, shading_axis_);
    for (const Point& p : shading_) {
      if (std::isfinite(p.y)) polygon << position_of(p.x, p.y, shading_axis_);
      else polygon << position_of(p.x, base, shading_axis_);
    }
    polygon << position_of(shading_.back().x, base, shading_axis_);
    shade_->setPolygon(polygon.intersected(QPolygonF(chart()->plotArea())));
    shade_->show();
  }
  QFont font = chart()->font();
  font.setPointSizeF(projector_ ? 20 : 9);
  for (std::size_t i = 0; i < notes_.size(); ++i) {
    const QPointF at = position_of(notes_[i].x, notes_[i].y, notes_[i].axis);
    const qreal r = projector_ ? 8 : 4;
    note_rings_[i]->setRect(at.x() - r, at.y() - r, 2 * r, 2 * r);
    note_texts_[i]->setFont(font);
    note_texts_[i]->setText(notes_[i].text);
    // Above and right of its point, kept inside the plot.
    const QRectF area = chart()->plotArea(), box = note_texts_[i]->boundingRect();
    const double x = std::min(at.x() + r + 2, area.right() - box.width());
    const double y = std::max(at.y() - r - box.height(), area.top());
    note_texts_[i]->setPos(x, y);
    const bool inside = area.contains(at);
    note_rings_[i]->setVisible(inside);
    note_texts_[i]->setVisible(inside);
  }
}

QPointF Graph::position_of(double x, double y, int axis) const {
  const QRectF area = chart()->plotArea();
  const QValueAxis* y_axis = y_axes_[axis == 1 ? 1 : 0];
  return {area.left() + (x - x_axis_->min()) / (x_axis_->max() - x_axis_->min()) * area.width(),
          area.top() + (y_axis->max() - y) / (y_axis->max() - y_axis->min()) * area.height()};
}

QString Graph::x_reading(double x) const { return x_ticks_.reading(x, shown()); }

QString Graph::y_reading(double y, int axis) const {
  return y_ticks_[static_cast<std::size_t>(axis == 1 ? 1 : 0)].reading(y, shown());
}

std::optional<Graph::Nearest> Graph::nearest(QPointF position) const {
  const QRectF area = chart()->plotArea();
  if (area.width() <= 0 || area.height() <= 0) return std::nullopt;
  // Pixels per unit of each axis: the distances are measured as the eye sees them.
  const double px = area.width() / (x_axis_->max() - x_axis_->min());
  std::array<double, 2> py{};
  for (std::size_t a = 0; a < 2; ++a) py[a] = area.height() / (y_axes_[a]->max() - y_axes_[a]->min());
  const double mouse_x = x_axis_->min() + (position.x() - area.left()) / px;
  std::optional<Nearest> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < traces_.size(); ++i) {
    if (traces_[i].fit) continue;
    const auto a = static_cast<std::size_t>(series_axis_[i]);
    const double mouse_y = y_axes_[a]->max() - (position.y() - area.top()) / py[a];
    for (const Point& p : traces_[i].points) {
      const double dx = (p.x - mouse_x) * px, dy = (p.y - mouse_y) * py[a];
      const double distance = dx * dx + dy * dy;
      if (distance < best_distance) {
        best_distance = distance;
        best = Nearest{traces_[i].name, p.x, p.y, static_cast<int>(a), i};
      }
    }
  }
  return best;
}

void Graph::clear_selection() {
  selection_.reset();
  band_->hide();
  for (std::size_t i = 0; i < 2; ++i) bounds_[i]->hide(), bound_labels_[i]->hide();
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
  for (QValueAxis* axis : {x_axis_, y_axes_[0], y_axes_[1]}) {
    axis->setLabelsFont(font);
    axis->setTitleFont(font);
    QPen grid = axis->gridLinePen();
    grid.setWidthF(on ? 2 : 1);
    axis->setGridLinePen(grid);
  }
  chart()->legend()->setFont(font);
  for (QGraphicsSimpleTextItem* label : bound_labels_) label->setFont(font);
  for (std::size_t i = 0; i < series_.size(); ++i) style(i);
  place_marks();
}

void Graph::place_selection() {
  if (!selection_) return;
  const QRectF area = chart()->plotArea();
  const auto x_at = [&](double x) { return std::clamp(position_of(x, 0, 0).x(), area.left(), area.right()); };
  const std::array<double, 2> edges{x_at(selection_->first), x_at(selection_->second)};
  band_->setRect(QRectF(QPointF(edges[0], area.top()), QPointF(edges[1], area.bottom())).normalized());
  band_->show();
  for (std::size_t i = 0; i < 2; ++i) {
    bounds_[i]->setLine(edges[i], area.top(), edges[i], area.bottom());
    bounds_[i]->show();
    bound_labels_[i]->setText(x_reading(i == 0 ? selection_->first : selection_->second));
    const QRectF text = bound_labels_[i]->boundingRect();
    // The lower bound's label left of its line, the upper's right of it.
    bound_labels_[i]->setPos(i == 0 ? edges[i] - text.width() - 3 : edges[i] + 3, area.top() + 2);
    bound_labels_[i]->show();
  }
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
  if (chart()->plotArea().contains(event->position())) {
    if (const auto near = nearest(event->position())) {
      const QPointF at = position_of(near->x, near->y, near->axis);
      const qreal r = projector_ ? 9 : 5;
      marker_->setRect(at.x() - r, at.y() - r, 2 * r, 2 * r);
      marker_->show();
      emit hovered(near->x, near->y, near->axis, near->trace);
    }
  }
  if (drag_from_) {
    selection_ = std::minmax(*drag_from_, value.x());
    place_selection();
  }
  QChartView::mouseMoveEvent(event);
}

void Graph::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_from_ && event->button() == Qt::LeftButton) {
    const double to = chart()->mapToValue(event->position()).x();
    if (to == *drag_from_ && picking_) {
      picking_ = false;
      emit picked(event->position());
    } else if (to == *drag_from_) {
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
  place_marks();
}

}  // namespace korva::recorder
