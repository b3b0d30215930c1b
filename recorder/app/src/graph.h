// The recorder's graph: the runs' traces against time or against each other, the
// fits drawn over them, a selected range, and a readout of the point under the
// mouse. It draws what the window gives it; the data stay in the runs.
#pragma once

#include <QChartView>
#include <QGraphicsRectItem>
#include <QLineSeries>
#include <QString>
#include <QValueAxis>
#include <optional>
#include <vector>

#include "korva/recorder/envelope.h"

namespace korva::recorder {

class Graph : public QChartView {
  Q_OBJECT

 public:
  explicit Graph(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(Graph)

  struct Trace {
    QString name;
    QColor color;
    std::vector<Point> points;
    bool dashed = false;  // a fit
  };

  // Draws these traces in these ranges; the axes get these titles.
  void show_traces(const std::vector<Trace>& traces, double x_from, double x_to, double y_from, double y_to,
                   const QString& x_title, const QString& y_title);

  // The width of the plot area in pixels: how many columns an envelope needs.
  std::size_t columns() const;

  // A range of x selected by dragging, or nothing.
  std::optional<std::pair<double, double>> selection() const { return selection_; }
  void clear_selection();
  void select(double from, double to);

  // Large fonts and thick lines for a projector.
  void set_projector(bool on);

 signals:
  void selection_changed();
  // The point under the mouse, in the axes' units.
  void hovered(double x, double y);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place_selection();

  QValueAxis* x_axis_;
  QValueAxis* y_axis_;
  std::vector<QLineSeries*> series_;
  QGraphicsRectItem* band_;
  std::optional<double> drag_from_;
  std::optional<std::pair<double, double>> selection_;
  bool projector_ = false;
};

}  // namespace korva::recorder
