#include "panel_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "korva/board/facts.h"
#include "korva/sim/names.h"

#include "trace_recorder.h"

namespace korva::panel {

using korva::sim::Input;
using korva::sim::WaveKind;
using korva::sim::Waveform;

namespace {

constexpr int kPollMs = 100;
// The board logs the last 65536 port accesses; a lab program makes a few thousand
// a second, so taking them every 20 ms keeps well ahead of the log's end.
constexpr int kTracePollMs = 20;

// Input i as the board names it, capitalised ("Temp", "Ext1"), and the
// converter and input it sits on ("chip 1, input 0").
QString input_label(int i) {
  const std::string_view name = korva::board::kInputNames[static_cast<std::size_t>(i)];
  const QString text = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  return text.left(1).toUpper() + text.mid(1);
}

QString input_place(int i) {
  return QStringLiteral("chip %1, input %2").arg(korva::board::chip_of(i)).arg(korva::board::pin_of(i));
}

// Waveform choices in the order of WaveKind.
constexpr std::array<const char*, 4> kWaveNames{"Constant", "Sine", "Ramp", "Noise"};

}  // namespace

QString volts_text(int count) {
  return QStringLiteral("%1 V").arg(count / korva::sim::kCountsPerVolt, 0, 'f', 2);
}

PanelWindow::PanelWindow(korva::sim::Board board, QWidget* parent)
    : QWidget(parent), board_(std::move(board)) {
  setWindowTitle(QStringLiteral("Korvalab virtual board (port %1)").arg(QString::fromStdString(korva::sim::port_hex(board_.port()))));

  auto* left = new QVBoxLayout;
  left->addWidget(make_inputs());
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(make_outputs());
  right->addWidget(make_converters());
  right->addWidget(make_bus());
  right->addStretch(1);
  lab_board_ = new QLabel;
  lab_board_->setWordWrap(true);
  lab_board_->hide();
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 3);
  columns->addLayout(right, 2);
  auto* top = new QVBoxLayout(this);
  top->addWidget(lab_board_);
  top->addLayout(columns);

  poll_timer_ = new QTimer(this);
  poll_timer_->setInterval(kPollMs);
  connect(poll_timer_, &QTimer::timeout, this, &PanelWindow::refresh);
  poll_timer_->start();
  trace_timer_ = new QTimer(this);
  trace_timer_->setInterval(kTracePollMs);
  connect(trace_timer_, &QTimer::timeout, this, [this] {
    if (recorder_) on_board([this] { recorder_->poll(); });
    if (recorder_ && recorder_->error() != 0) stop_recording();
  });
  refresh();
}

PanelWindow::~PanelWindow() = default;

void PanelWindow::set_lab_board_note(const QString& note) {
  lab_board_->setText(note);
  lab_board_->setVisible(!note.isEmpty());
}

QWidget* PanelWindow::make_inputs() {
  auto* box = new QGroupBox(tr("Inputs"));
  auto* grid = new QGridLayout(box);
  const QStringList heads{tr("Input"), QString(), tr("Count"), tr("Volts"), tr("Waveform"),
                          tr("Period (s)"), tr("Amplitude"), tr("Wire")};
  for (int c = 0; c < heads.size(); ++c) grid->addWidget(new QLabel(heads[c]), 0, c);

  for (int i = 0; i < korva::sim::kInputCount; ++i) {
    InputRow& row = inputs_[i];
    auto* name = new QLabel(input_label(i));
    name->setToolTip(input_place(i));

    row.slider = new QSlider(Qt::Horizontal);
    row.slider->setRange(0, 255);
    row.slider->setPageStep(16);
    row.slider->setMinimumWidth(160);
    row.slider->setAccessibleName(input_label(i));
    row.count = new QLabel;
    row.count->setMinimumWidth(30);
    row.count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.volts = new QLabel;
    row.volts->setMinimumWidth(50);
    row.volts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    row.wave = new QComboBox;
    for (const char* w : kWaveNames) row.wave->addItem(tr(w));
    row.period = new QDoubleSpinBox;
    row.period->setRange(0.1, 3600.0);
    row.period->setDecimals(1);
    row.period->setKeyboardTracking(false);
    row.amplitude = new QSpinBox;
    row.amplitude->setRange(0, 255);
    row.amplitude->setKeyboardTracking(false);

    const int r = i + 1;
    grid->addWidget(name, r, 0);
    grid->addWidget(row.slider, r, 1);
    grid->addWidget(row.count, r, 2);
    grid->addWidget(row.volts, r, 3);
    grid->addWidget(row.wave, r, 4);
    grid->addWidget(row.period, r, 5);
    grid->addWidget(row.amplitude, r, 6);
    row.wire = new QLabel;
    grid->addWidget(row.wire, r, 7);

    const auto input = static_cast<Input>(i);
    // Moving the slider sets the input's count; a waveform keeps moving around it.
    // (set_input makes the input constant, so a running waveform is put back).
    connect(row.slider, &QSlider::valueChanged, this, [this, input](int value) {
      on_board([&] {
        const Waveform wave = board_.waveform(input);
        board_.set_input(input, static_cast<std::uint8_t>(value));
        if (wave.kind != WaveKind::Constant) board_.set_waveform(input, wave);
      });
      refresh();
    });
    connect(row.wave, &QComboBox::currentIndexChanged, this, [this, i] { apply_waveform(i); });
    connect(row.period, &QDoubleSpinBox::valueChanged, this, [this, i] { apply_waveform(i); });
    connect(row.amplitude, &QSpinBox::valueChanged, this, [this, i] { apply_waveform(i); });
  }
  grid->setColumnStretch(1, 1);
  return box;
}

QWidget* PanelWindow::make_outputs() {
  auto* box = new QGroupBox(tr("Outputs"));
  auto* grid = new QGridLayout(box);
  for (int chip = 0; chip < 2; ++chip) {
    OutputMeter& m = outputs_[chip];
    m.bar = new QProgressBar;
    m.bar->setRange(0, 255);
    m.bar->setTextVisible(false);
    m.count = new QLabel;
    m.count->setMinimumWidth(30);
    m.count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m.volts = new QLabel;
    m.volts->setMinimumWidth(50);
    m.volts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m.state = new QLabel;
    auto* name = new QLabel(tr("Out%1").arg(chip + 1));
    name->setToolTip(tr("analog output of chip %1").arg(chip));
    grid->addWidget(name, chip, 0);
    grid->addWidget(m.bar, chip, 1);
    grid->addWidget(m.count, chip, 2);
    grid->addWidget(m.volts, chip, 3);
    grid->addWidget(m.state, chip, 4);
  }
  grid->setColumnStretch(1, 1);
  return box;
}

QWidget* PanelWindow::make_converters() {
  auto* box = new QGroupBox(tr("Converters"));
  auto* column = new QVBoxLayout(box);
  for (int chip = 0; chip < 2; ++chip) {
    present_[chip] = new QCheckBox(tr("Chip %1 (%2) present").arg(chip).arg(QStringLiteral("0x%1").arg(korva::board::write_address(chip), 2, 16, QLatin1Char('0'))));
    connect(present_[chip], &QCheckBox::toggled, this, [this, chip](bool on) {
      on_board([&] { board_.set_absent(chip, !on); });
      refresh();
    });
    column->addWidget(present_[chip]);
  }
  sda_hold_ = new QCheckBox(tr("SDA held low (bus fault)"));
  connect(sda_hold_, &QCheckBox::toggled, this, [this](bool on) {
    on_board([&] { board_.set_sda_held_low(on); });
    refresh();
  });
  column->addWidget(sda_hold_);
  return box;
}

QWidget* PanelWindow::make_bus() {
  auto* box = new QGroupBox(tr("Bus"));
  auto* grid = new QGridLayout(box);
  transactions_ = new QLabel;
  lines_ = new QLabel;
  trace_status_ = new QLabel;
  trace_status_->setWordWrap(true);
  board_status_ = new QLabel;
  board_status_->setWordWrap(true);
  board_status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  board_status_->hide();
  record_ = new QPushButton(tr("Record trace"));
  reset_ = new QPushButton(tr("Power-on reset"));
  grid->addWidget(new QLabel(tr("Transactions")), 0, 0);
  grid->addWidget(transactions_, 0, 1);
  grid->addWidget(new QLabel(tr("Lines")), 1, 0);
  grid->addWidget(lines_, 1, 1);
  grid->addWidget(record_, 2, 0);
  grid->addWidget(reset_, 2, 1);
  grid->addWidget(trace_status_, 3, 0, 1, 2);
  grid->addWidget(board_status_, 4, 0, 1, 2);
  connect(record_, &QPushButton::clicked, this, &PanelWindow::on_record_clicked);
  connect(reset_, &QPushButton::clicked, this, &PanelWindow::on_reset_clicked);
  return box;
}

void PanelWindow::apply_waveform(int i) {
  const InputRow& row = inputs_[i];
  Waveform wave;
  wave.kind = static_cast<WaveKind>(row.wave->currentIndex());
  wave.period_s = row.period->value();
  wave.amplitude = row.amplitude->value();
  on_board([&] { board_.set_waveform(static_cast<Input>(i), wave); });
  refresh();
}

bool PanelWindow::on_board(const std::function<void()>& use) {
  try {
    use();
    return true;
  } catch (const std::exception& e) {
    board_status_->setText(QString::fromUtf8(e.what()));
    board_status_->show();
    return false;
  }
}

void PanelWindow::refresh() {
  if (on_board([this] { read_board(); })) board_status_->hide();
}

void PanelWindow::read_board() {
  for (int i = 0; i < korva::sim::kInputCount; ++i) {
    const auto input = static_cast<Input>(i);
    InputRow& row = inputs_[i];
    // Another program may have moved the input: follow it, unless the user holds
    // the slider or is typing into a box.
    if (!row.slider->isSliderDown()) {
      const QSignalBlocker block(row.slider);
      row.slider->setValue(board_.input_setting(input));
    }
    const Waveform wave = board_.waveform(input);
    {
      const QSignalBlocker block(row.wave);
      row.wave->setCurrentIndex(static_cast<int>(wave.kind));
    }
    if (!row.period->hasFocus()) {
      const QSignalBlocker block(row.period);
      row.period->setValue(wave.period_s);
    }
    if (!row.amplitude->hasFocus()) {
      const QSignalBlocker block(row.amplitude);
      // Any finite amplitude may be set; the box shows it within its range.
      const double shown =
          std::clamp(wave.amplitude, double(row.amplitude->minimum()), double(row.amplitude->maximum()));
      row.amplitude->setValue(static_cast<int>(shown));
    }
    // A wired input reads its wire: its own count and waveform wait until the
    // wire is out.
    const auto wire = board_.wire_of(input);
    if (!wire) {
      row.wire->clear();
    } else if (wire->rc_s > 0.0) {
      row.wire->setText(tr("from Out%1, RC %2 s").arg(wire->chip + 1).arg(wire->rc_s, 0, 'g', 3));
    } else {
      row.wire->setText(tr("from Out%1").arg(wire->chip + 1));
    }
    row.slider->setEnabled(!wire);
    row.wave->setEnabled(!wire);
    const bool moving = wave.kind != WaveKind::Constant && !wire;
    row.period->setEnabled(moving);
    row.amplitude->setEnabled(moving);
    const int now = board_.input_now(input);
    row.count->setText(QString::number(now));
    row.volts->setText(volts_text(now));
  }

  for (int chip = 0; chip < 2; ++chip) {
    OutputMeter& m = outputs_[chip];
    const int count = board_.output(chip);
    const bool on = board_.output_enabled(chip);
    m.bar->setValue(count);
    m.bar->setEnabled(on);
    m.count->setText(QString::number(count));
    m.volts->setText(volts_text(count));
    m.state->setText(on ? tr("on") : tr("off"));

    const QSignalBlocker block(present_[chip]);
    present_[chip]->setChecked(!board_.absent(chip));
  }
  {
    const QSignalBlocker block(sda_hold_);
    sda_hold_->setChecked(board_.sda_held_low());
  }

  transactions_->setText(QString::number(board_.transactions()));
  lines_->setText(tr("SDA %1  SCL %2").arg(board_.sda() ? 1 : 0).arg(board_.scl() ? 1 : 0));
  if (recorder_) trace_status_->setText(tr("Recording to %1: %2").arg(recorder_->path(), trace_summary()));
}

bool PanelWindow::start_recording(const QString& path, QString* error) {
  stop_recording();
  auto recorder = std::make_unique<TraceRecorder>(board_);
  if (!recorder->start(path, error)) return false;
  recorder_ = std::move(recorder);
  trace_timer_->start();
  record_->setText(tr("Stop recording"));
  refresh();
  return true;
}

void PanelWindow::stop_recording() {
  if (!recorder_) return;
  trace_timer_->stop();
  recorder_->stop();
  if (const int error = recorder_->error(); error != 0) {
    trace_status_->setText(tr("Could not write %1 (%2): the trace is incomplete after %3.")
                               .arg(recorder_->path(), QString::fromLocal8Bit(std::strerror(error)), trace_summary()));
  } else {
    trace_status_->setText(tr("Saved %1: %2. Open it in PulseView.").arg(recorder_->path(), trace_summary()));
  }
  recorder_.reset();
  record_->setText(tr("Record trace"));
}

QString PanelWindow::trace_summary() const {
  QString text = tr("%1 port accesses").arg(recorder_->accesses());
  if (recorder_->lost() > 0) {
    text += tr(", %1 lost (the bus was busier than the panel could follow)").arg(recorder_->lost());
  }
  return text;
}

bool PanelWindow::recording() const { return recorder_ != nullptr; }

void PanelWindow::on_record_clicked() {
  if (recorder_) {
    stop_recording();
    return;
  }
  const QString path = QFileDialog::getSaveFileName(this, tr("Record trace"), QStringLiteral("trace.vcd"),
                                                    tr("Value change dump (*.vcd)"));
  if (path.isEmpty()) return;
  QString error;
  if (!start_recording(path, &error)) QMessageBox::warning(this, tr("Record trace"), error);
}

void PanelWindow::on_reset_clicked() {
  // Makes the board anew when it is held or damaged, so this always helps.
  on_board([this] { board_.reset(); });
  refresh();
}

}  // namespace korva::panel
