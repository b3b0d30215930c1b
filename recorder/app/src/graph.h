// The recorder's graph: the runs' traces against time or against each other, the
// fits drawn over them, a selected range, and a readout of the sample nearest the
// mouse. It draws what the window gives it; the data stay in the runs.
//
// Each run has a colour of its own (the inputs of one run told apart by shades of
// it), each unit an axis of its own: the first unit on the left, a second on
// the right. Every axis has nice ticks over whole steps, its labels written as the
// window's locale writes numbers.
#pragma once

#include <QChartView>
#include <QColor>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QString>
#include <QValueAxis>
#include <array>
#include <optional>
#include <vector>

#include "korva/recorder/envelope.h"
#include "korva/recorder/ticks.h"

namespace korva::recorder {

class Graph : public QChartView {
  Q_OBJECT

 public:
  explicit Graph(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(Graph)

  struct Trace {
    QString name;         // the legend's: the run and the input
    int run = 0;          // the run's place in the session: its colour
    int input = 0;        // the input's place within its run: its shade of the run's colour
    QString axis;         // the unit the trace is read in: traces of one unit share an axis
    std::vector<Point> points;
    bool fit = false;     // a fit, drawn so that the data still show through it
    bool legend = true;   // false for the further pieces of a trace with gaps: one legend entry
  };

  // The colour of the run at place `run`: a palette told apart on a projector, by
  // the colour-blind, and printed in grey; it repeats after its last colour.
  static QColor run_color(int run);
  // The colour fits are drawn in.
  static QColor fit_color();

  // Draws these traces. The x axis, and a y axis per unit (two at most: a third
  // unit shares the right one), span the traces, widened to whole ticks. With no
  // trace the left axis is titled `y_title`.
  void show_traces(const std::vector<Trace>& traces, const QString& x_title, const QString& y_title = {});

  // The width of the plot area in pixels: how many columns an envelope needs.
  std::size_t columns() const;

  // A range of x selected by dragging, or nothing.
  std::optional<std::pair<double, double>> selection() const { return selection_; }
  void clear_selection();
  void select(double from, double to);

  // The ticks of the x axis and of the left (0) and right (1) y axes.
  const Ticks& x_ticks() const { return x_ticks_; }
  const Ticks& y_ticks(int axis) const { return y_ticks_[static_cast<std::size_t>(axis)]; }
  QValueAxis* y_axis(int axis) const { return y_axes_[static_cast<std::size_t>(axis)]; }
  // A value of the x axis, or of a y axis, written as a reading off the graph:
  // one digit finer than its ticks, in the window's locale.
  QString x_reading(double x) const;
  QString y_reading(double y, int axis) const;

  // The sample nearest to a point of the widget (in pixels, over every trace but
  // the fits), or nothing where no trace is drawn.
  struct Nearest {
    QString trace;
    double x, y;
    int axis;
    std::size_t index = 0;  // the trace's place among those drawn
  };
  std::optional<Nearest> nearest(QPointF position) const;
  // Where a value of the x axis and of a y axis lies in the widget, in pixels.
  QPointF position_of(double x, double y, int axis) const;

  // Large fonts and thick lines for a projector.
  void set_projector(bool on);

  // The y axis (0 left, 1 right) of the traces read in `unit`, as last drawn.
  int axis_for(const QString& unit) const;

  // Every sample of every trace drawn as a marker (on), or only those of sparse
  // traces (off, as at the start).
  void set_markers(bool on);
  bool markers() const { return markers_; }

  // The area under a curve, shaded down to y = 0 (its points in the axes' units,
  // against the y axis `axis`); nothing for none.
  void set_shading(std::vector<Point> curve, int axis);
  // Notes pinned to points of the graph, each drawn as a ring and its text.
  struct Note {
    double x, y;
    int axis;
    QString text;
  };
  void set_notes(std::vector<Note> notes);
  const std::vector<Note>& notes() const { return notes_; }

  // The next click on the plot picks a point (picked()) instead of clearing the
  // selected range.
  void pick_next_click() { picking_ = true; }
  bool picking() const { return picking_; }

 signals:
  void selection_changed();
  // The sample nearest the mouse, in the axes' units, and the trace it belongs to.
  void hovered(double x, double y, int axis, const QString& trace);
  // A point clicked after pick_next_click(), in the widget's pixels.
  void picked(QPointF position);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place_selection();
  void place_marks();  // the shading and the notes, where the axes put them
  void style(std::size_t i);
  static void set_ticks(QValueAxis* axis, const Ticks& ticks);

  QValueAxis* x_axis_;
  std::array<QValueAxis*, 2> y_axes_;
  Ticks x_ticks_;
  std::array<Ticks, 2> y_ticks_;
  std::vector<QLineSeries*> series_;
  std::vector<int> series_axis_;  // the y axis each series is attached to
  std::vector<Trace> traces_;     // what is drawn, for the readout
  QGraphicsRectItem* band_;
  std::array<QGraphicsLineItem*, 2> bounds_;
  std::array<QGraphicsSimpleTextItem*, 2> bound_labels_;
  QGraphicsEllipseItem* marker_;
  std::optional<double> drag_from_;
  std::optional<std::pair<double, double>> selection_;
  bool projector_ = false;
  QStringList units_;  // the y axes' units as last drawn, the left one first
  bool markers_ = false;
  bool picking_ = false;
  std::vector<Point> shading_;
  int shading_axis_ = 0;
  QGraphicsPolygonItem* shade_;
  std::vector<Note> notes_;
  std::vector<QGraphicsEllipseItem*> note_rings_;
  std::vector<QGraphicsSimpleTextItem*> note_texts_;
};

}  // namespace korva::recorder
