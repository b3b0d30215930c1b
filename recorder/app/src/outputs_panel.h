// The window's outputs: a slider and its volts for each, written to the board as
// the slider moves, and a step of one output at the start of a recording.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

#include "acquisition.h"
#include "korva/capture/session.h"

namespace korva::recorder {

class OutputsPanel : public QGroupBox {
  Q_OBJECT

 public:
  explicit OutputsPanel(QWidget* parent = nullptr);
  ~OutputsPanel() override;
  Q_DISABLE_COPY_MOVE(OutputsPanel)

  // The step a recording starts with, when one is ticked.
  std::optional<capture::OutputStep> step() const;
  // An output is being written (or waits for the bus).
  bool writing() const { return writer_ != nullptr; }
  // Shows `count` as the output's value without writing it: what a step or a
  // sweep left the output at.
  void show(int output, std::uint8_t count);

 signals:
  // An output write ended (`error` empty when it was written).
  void written(const QString& error);
  // What the status bar says.
  void status(const QString& text);

 private:
  // An output written by a session of its own; a value asked for while one is
  // written follows it, the latest only.
  void write(int output);

  std::unique_ptr<Acquisition> writer_;  // an output write
  std::optional<int> waiting_;           // an output to write after it
  QTimer settle_;                        // a slider's value is written once it rests
  std::array<QSlider*, 2> sliders_{};
  std::array<QDoubleSpinBox*, 2> volts_{};
  QCheckBox* step_;
  QComboBox* step_output_;
  QSpinBox* step_value_;
};

}  // namespace korva::recorder
