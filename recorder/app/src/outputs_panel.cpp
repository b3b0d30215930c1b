/*
 * Keeps a slider and a volts box in step for each of two outputs and writes the slider's count to
 * the board once it has rested. A move starts a short timer, the timer calls write(), and write()
 * runs one Acquisition at a time, holding a request made meanwhile until that one ends. show() is
 * the way to change the widgets without causing a write.
 */
#include "outputs_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <cmath>
#include <utility>

#include "display.h"

namespace korva::recorder {

OutputsPanel::OutputsPanel(QWidget* parent) : QGroupBox(tr("Outputs"), parent) {
  auto* grid = new QGridLayout(this);
  settle_.setSingleShot(true);
  settle_.setInterval(40);
  for (int out = 0; out < 2; ++out) {
    sliders_[out] = new QSlider(Qt::Horizontal);
    sliders_[out]->setObjectName(QString("slider_out%1").arg(out + 1));
    sliders_[out]->setRange(0, 255);
    volts_[out] = spin<QDoubleSpinBox>(this, 0, volts(255), 0);
    volts_[out]->setObjectName(QString("volts_out%1").arg(out + 1));
    volts_[out]->setDecimals(3);
    // One click of the box moves the volts by one count, the smallest change the output can make.
    volts_[out]->setSingleStep(1 / kCountsPerVolt);
    volts_[out]->setSuffix(" V");
    grid->addWidget(new QLabel(signal_title(kOut1 + out)), out, 0);
    grid->addWidget(sliders_[out], out, 1);
    grid->addWidget(volts_[out], out, 2);
    connect(sliders_[out], &QSlider::valueChanged, this, [this, out](int count) {
      const QSignalBlocker quiet(volts_[out]);
      volts_[out]->setValue(volts(count));
      settle_.setProperty("output", out);
      // Starting a running timer begins its 40 ms again, so a steady drag is written when it
      // pauses, not at every value it passes.
      settle_.start();
    });
    // Rounds to the nearest count once the typing is finished. The slider's own handler then takes
    // over: it sets the box to that count's exact volts and starts the timer, so typed volts reach
    // the board by the same path as a drag.
    connect(volts_[out], &QDoubleSpinBox::editingFinished, this, [this, out] {
      sliders_[out]->setValue(static_cast<int>(std::lround(volts_[out]->value() * kCountsPerVolt)));
    });
  }
  connect(&settle_, &QTimer::timeout, this, [this] { write(settle_.property("output").toInt()); });
  step_ = new QCheckBox(tr("At the start, step"));
  step_->setObjectName("step");
  step_output_ = new QComboBox;
  step_output_->setObjectName("step_output");
  step_output_->addItems({signal_text(kOut1), signal_text(kOut2)});
  step_value_ = spin<QSpinBox>(this, 0, 255, 255);
  step_value_->setObjectName("step_value");
  auto* step_row = new QHBoxLayout;
  step_row->addWidget(step_);
  step_row->addWidget(step_output_);
  step_row->addWidget(new QLabel(tr("to")));
  step_row->addWidget(step_value_);
  grid->addLayout(step_row, 2, 0, 1, 3);
}

OutputsPanel::~OutputsPanel() = default;

std::optional<capture::OutputStep> OutputsPanel::step() const {
  if (!step_->isChecked()) return std::nullopt;
  return capture::OutputStep{step_output_->currentIndex(), static_cast<std::uint8_t>(step_value_->value())};
}

void OutputsPanel::show(int output, std::uint8_t count) {
  if (output < 0 || output > 1) return;
  const auto out = static_cast<std::size_t>(output);
  // A move asked for and not yet written would put the old value back.
  if (settle_.isActive() && settle_.property("output").toInt() == output) settle_.stop();
  if (waiting_ == output) waiting_.reset();
  // Without the blockers the slider's change would start the timer, and the value being shown
  // would be written to the board again.
  const QSignalBlocker quiet_slider(sliders_[out]), quiet_volts(volts_[out]);
  sliders_[out]->setValue(count);
  volts_[out]->setValue(volts(count));
}

void OutputsPanel::write(int output) {
  if (writer_) {
    waiting_ = output;
    return;
  }
  capture::WriteSettings s;
  s.port = kPort;
  // The count is read from the slider when the write begins, not when it was asked for, so a
  // request that had to wait sends the slider's latest position.
  s.outputs = {{output, static_cast<std::uint8_t>(sliders_[output]->value())}};
  try {
    // If this throws, writer_ stays null, so writing() is false and a later move can try again.
    writer_ = std::make_unique<Acquisition>(std::move(s));
  } catch (const std::exception& e) {
    emit status(QString::fromUtf8(e.what()));
    return;
  }
  connect(writer_.get(), &Acquisition::finished, this, [this](const QString& error) {
    // Released before the signals go out, so writing() is already false for their receivers. The
    // session is still emitting at this point and must not be destroyed here; deleteLater() waits
    // for the event loop, and the panel owns it until then.
    Acquisition* done = writer_.release();
    done->setParent(this);
    done->deleteLater();
    if (!error.isEmpty()) emit status(error);
    emit written(error);
    // waiting_ is emptied before write() runs, so the request is not repeated when this next write
    // ends.
    if (waiting_) write(*std::exchange(waiting_, std::nullopt));
  });
  writer_->start();
}

}  // namespace korva::recorder
