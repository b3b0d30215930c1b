// The window's mode and its pages: a time graph (its rate, length and the span
// shown), an XY graph with a staircase sweep of an output, a triggered capture.
// What a recording or a sweep is asked of the board comes from here.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QStackedWidget>

#include "korva/capture/session.h"
#include "korva/recorder/session.h"

namespace korva::recorder {

class ModePanel : public QGroupBox {
  Q_OBJECT

 public:
  explicit ModePanel(QWidget* parent = nullptr);

  Mode mode() const { return static_cast<Mode>(mode_->currentIndex()); }
  void set_mode(Mode mode) { mode_->setCurrentIndex(static_cast<int>(mode)); }
  // The mode, the rate and the sweep's and the trigger's settings into the
  // set-up, and from it into the widgets.
  void read_into(Setup& setup) const;
  void show_setup(const Setup& setup);

  // A time run's length (0: until Stop), and the last seconds the graph shows of
  // a recording (0: all of it).
  void set_length(double seconds) { seconds_->setValue(seconds); }
  double shown_span() const { return window_->value(); }
  // The signals across and up the XY graph.
  int x_signal() const { return x_signal_->currentIndex(); }
  int y_signal() const { return y_signal_->currentIndex(); }
  void set_x_signal(int signal) { x_signal_->setCurrentIndex(signal); }

  // What a recording of the time graph or the triggered capture asks of the
  // board, for `setup`'s inputs (the trigger's input added when not among them)
  // and its trigger.
  capture::Settings capture(const Setup& setup) const;
  // What a sweep asks: `setup`'s staircase of its output, each step's settle
  // time, and `setup`'s inputs read at each step.
  capture::SweepSettings sweep(const Setup& setup) const;

 signals:
  // The mode or the XY graph's axes changed: fits drawn before are gone.
  void mode_changed();
  void axes_changed();
  // The span shown changed.
  void span_changed();

 private:
  QComboBox* mode_;
  QStackedWidget* pages_;
  QDoubleSpinBox* rate_;
  QCheckBox* bus_pace_;
  QDoubleSpinBox* seconds_;
  QDoubleSpinBox* window_;
  QComboBox* x_signal_;
  QComboBox* y_signal_;
  QComboBox* sweep_output_;
  QSpinBox* sweep_from_;
  QSpinBox* sweep_to_;
  QSpinBox* sweep_step_;
  QDoubleSpinBox* sweep_settle_;
  QComboBox* trigger_input_;
  QSpinBox* trigger_level_;
  QComboBox* trigger_edge_;
  QSpinBox* trigger_pre_;
  QSpinBox* trigger_count_;
  QDoubleSpinBox* trigger_rate_;
  QDoubleSpinBox* trigger_timeout_;
};

}  // namespace korva::recorder
