// The virtual board as a student sees it: the eight inputs with their sliders and
// waveforms, the two outputs as meters, a presence switch per converter and the bus
// activity. The window holds its own handle on the shared board and reads it ten
// times a second, so what lab programs do to the same board shows up live.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "korva/sim/board.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace korva::panel {

class TraceRecorder;

// The text a count shows as volts: 51.2 counts per volt, two decimals ("2.50 V").
QString volts_text(int count);

class PanelWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PanelWindow(korva::sim::Board board, QWidget* parent = nullptr);
  ~PanelWindow() override;

  korva::sim::Board& board() { return board_; }
  QTimer* poll_timer() const { return poll_timer_; }
  QTimer* trace_timer() const { return trace_timer_; }

  // One input row's widgets, by the board's input order.
  struct InputRow {
    QSlider* slider = nullptr;
    QLabel* count = nullptr;
    QLabel* volts = nullptr;
    QLabel* wire = nullptr;  // the patch wire into the input, or empty
    QComboBox* wave = nullptr;
    QDoubleSpinBox* period = nullptr;
    QSpinBox* amplitude = nullptr;
  };
  struct OutputMeter {
    QProgressBar* bar = nullptr;
    QLabel* count = nullptr;
    QLabel* volts = nullptr;
    QLabel* state = nullptr;
  };
  const InputRow& input_row(int input) const { return inputs_[input]; }
  const OutputMeter& output_meter(int chip) const { return outputs_[chip]; }
  QCheckBox* presence_switch(int chip) const { return present_[chip]; }
  QCheckBox* sda_hold_switch() const { return sda_hold_; }
  QLabel* transactions_label() const { return transactions_; }
  QLabel* lines_label() const { return lines_; }
  QLabel* trace_status() const { return trace_status_; }
  // Shown while the board cannot be used (held by a stopped program, damaged),
  // with the board's error: what holds it and what to do.
  QLabel* board_status() const { return board_status_; }
  // A note above the board, hidden while empty: which board the lab programs open
  // on when it is not this one (lab_board_note).
  void set_lab_board_note(const QString& note);
  QLabel* lab_board_label() const { return lab_board_; }
  QPushButton* record_button() const { return record_; }
  QPushButton* reset_button() const { return reset_; }

  // Starts writing the bus lines to a VCD file at `path`; false (with the reason in
  // `error`) when the file cannot be written. Stops any recording already running.
  bool start_recording(const QString& path, QString* error);
  void stop_recording();
  bool recording() const;

 public slots:
  // Reads the whole board and brings every widget up to date (the poll tick).
  void refresh();

 private:
  QWidget* make_inputs();
  QWidget* make_outputs();
  QWidget* make_converters();
  QWidget* make_bus();

  // Runs `use` on the board; an error of the board shows in board_status()
  // instead of ending the panel. False when it failed.
  bool on_board(const std::function<void()>& use);
  void read_board();
  void apply_waveform(int input);
  void on_record_clicked();
  QString trace_summary() const;
  void on_reset_clicked();

  korva::sim::Board board_;
  std::array<InputRow, korva::sim::kInputCount> inputs_{};
  std::array<OutputMeter, 2> outputs_{};
  std::array<QCheckBox*, 2> present_{};
  QCheckBox* sda_hold_ = nullptr;
  QLabel* transactions_ = nullptr;
  QLabel* lab_board_ = nullptr;
  QLabel* lines_ = nullptr;
  QLabel* trace_status_ = nullptr;
  QLabel* board_status_ = nullptr;
  QPushButton* record_ = nullptr;
  QPushButton* reset_ = nullptr;
  QTimer* poll_timer_ = nullptr;
  QTimer* trace_timer_ = nullptr;  // runs while recording
  std::unique_ptr<TraceRecorder> recorder_;
};

}  // namespace korva::panel
