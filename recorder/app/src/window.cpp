#include "window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QSvgGenerator>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "korva/forms/text_file.h"
#include "korva/recorder/export.h"

namespace korva::recorder {

namespace {

constexpr std::uint16_t kPort = 888;
// The most traces the graph draws at once.
constexpr std::size_t kMostTraces = 256;
constexpr int kOut1 = kInputCount, kOut2 = kInputCount + 1;

// A signal's name as a window text.
QString signal_text(int signal) {
  const std::string_view name = signal_name(signal);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// How a signal is shown: an input in its unit, an output's value in counts.
const Quantity& shown_as(const Setup& setup, int signal) {
  static const Quantity counts = Quantity::of(Unit::Counts);
  return signal < kInputCount ? setup.quantities[static_cast<std::size_t>(signal)] : counts;
}

// What each input is wired to on the board, for the inputs' list.
QString signal_title(int signal) {
  static const char* const kWhat[] = {
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "temperature"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "light"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "resistance"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "voltage"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "external 1"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "external 2"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "external 3"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "external 4"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "output 1"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "output 2")};
  return signal_text(signal) + " (" +
         QCoreApplication::translate("korva::recorder::RecorderWindow", kWhat[signal]) + ")";
}

// Numbers as the user's locale writes them, without thousands separators (a
// reading of 1000 ohms is "1000").
QLocale shown() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

QString number(double value, int digits = 4) { return shown().toString(value, 'g', digits); }

// A unit as the window writes it, "counts" in the window's language.
QString unit_text(const Quantity& quantity) {
  return quantity.unit == Unit::Counts ? QCoreApplication::translate("korva::recorder::RecorderWindow", "counts")
                                       : QString::fromStdString(quantity.symbol());
}

QString value_text(const Quantity& quantity, int count) {
  switch (quantity.unit) {
    case Unit::Counts: return QString::number(count);
    case Unit::Volts: return shown().toString(volts(count), 'f', 3) + " V";
    case Unit::Ohms: return number(ohms(count), 5) + " Ohm";
    case Unit::Calibrated: break;
  }
  return number(quantity.value(count)) + " " + QString::fromStdString(quantity.symbol());
}

void fill_signals(QComboBox* box, int count) {
  for (int s = 0; s < count; ++s) box->addItem(signal_title(s), s);
}

template <typename Box>
Box* spin(QWidget* parent, double from, double to, double value) {
  auto* box = new Box(parent);
  box->setRange(from, to);
  box->setValue(value);
  return box;
}

QByteArray bytes_of(const std::string& text) { return QByteArray::fromStdString(text); }

}  // namespace

RecorderWindow::RecorderWindow(QWidget* parent) : QMainWindow(parent), graph_(new Graph) {
  setObjectName("RecorderWindow");
  experiment_.observe(this);
  experiment_.setup().inputs = {3};
  experiment_.setup().rate = 10;

  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->addWidget(build_inputs());
  column->addWidget(build_mode());
  record_ = new QPushButton(tr("&Record"));
  record_->setObjectName("record");
  record_->setMinimumHeight(36);
  connect(record_, &QPushButton::clicked, this, [this] { recording() ? stop_recording() : start_recording(); });
  column->addWidget(record_);
  column->addWidget(build_outputs());
  column->addWidget(build_runs());
  column->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setWidget(panel);
  scroll->setWidgetResizable(true);
  scroll->setMinimumWidth(panel->sizeHint().width() + 24);

  auto* right = new QWidget;
  auto* right_column = new QVBoxLayout(right);
  right_column->setContentsMargins(0, 0, 0, 0);
  right_column->addWidget(graph_, 1);
  readout_ = new QLabel;
  readout_->setObjectName("readout");
  right_column->addWidget(readout_);
  right_column->addWidget(build_analysis());

  auto* split = new QSplitter;
  split->addWidget(scroll);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  setCentralWidget(split);
  build_menus();
  load_units();
  show_setup();
  retitle();
  resize(1200, 760);

  connect(graph_, &Graph::hovered, this, [this](double x, double y, int axis, const QString& trace) {
    const QString at = graph_->x_reading(x), value = graph_->y_reading(y, axis);
    readout_->setText(trace + ": " + (mode_->currentIndex() == static_cast<int>(Mode::Xy)
                                          ? tr("x = %1, y = %2").arg(at, value)
                                          : tr("t = %1 s, value = %2").arg(at, value)));
  });
  connect(graph_, &Graph::selection_changed, this, [this] {
    const auto range = graph_->selection();
    statusBar()->showMessage(range ? tr("Selected %1 to %2").arg(graph_->x_reading(range->first), graph_->x_reading(range->second))
                                   : tr("No range selected: the analysis takes the whole run"));
  });
  frame_.setInterval(33);
  connect(&frame_, &QTimer::timeout, this, &RecorderWindow::on_frame);
  frame_.start();
  poll_.setInterval(500);
  connect(&poll_, &QTimer::timeout, this, &RecorderWindow::poll_inputs);
  poll_.start();
  output_timer_.setSingleShot(true);
  output_timer_.setInterval(40);
}

RecorderWindow::~RecorderWindow() {
  if (saver_.joinable()) saver_.join();
}

void RecorderWindow::build_menus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("&Open session..."), QKeySequence::Open, this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open session"), {}, tr("Recorder sessions (*.korvarec)"));
    if (!path.isEmpty()) open_session(path);
  });
  file->addAction(tr("&Save session..."), QKeySequence::Save, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, tr("Save session"),
                                                      QFile::decodeName(experiment_.file().c_str()),
                                                      tr("Recorder sessions (*.korvarec)"));
    if (!path.isEmpty()) save_session(path.endsWith(".korvarec") ? path : path + ".korvarec");
  });
  QMenu* exports = file->addMenu(tr("&Export"));
  const struct {
    const char* label;
    const char* filter;
  } kFormats[] = {{QT_TR_NOOP("Table (CSV)..."), "CSV (*.csv)"},
                  {QT_TR_NOOP("Spreadsheet (.xlsx)..."), "Excel (*.xlsx)"},
                  {QT_TR_NOOP("Graph as a picture (PNG)..."), "PNG (*.png)"},
                  {QT_TR_NOOP("Graph as a drawing (SVG)..."), "SVG (*.svg)"}};
  for (const auto& format : kFormats) {
    const QString filter = format.filter;
    exports->addAction(tr(format.label), this, [this, filter] {
      const QString path = QFileDialog::getSaveFileName(this, tr("Export"), {}, filter);
      if (path.isEmpty()) return;
      try {
        export_to(path);
        statusBar()->showMessage(tr("Exported to %1").arg(path));
      } catch (const std::exception& e) {
        tell(QString::fromUtf8(e.what()));
      }
    });
  }
  file->addAction(tr("Copy &graph"), this, [this] { QApplication::clipboard()->setPixmap(graph_->grab()); });
  file->addAction(tr("Copy &table"), QKeySequence::Copy, this, [this] {
    if (const Run* run = analysed_run()) {
      try {
        QString text = QString::fromStdString(csv_text(*run, experiment_.setup().quantities));
        text.replace(',', '\t');
        QApplication::clipboard()->setText(text);
      } catch (const std::exception& e) {
        tell(QString::fromUtf8(e.what()));
      }
    }
  });
  file->addSeparator();
  file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* view = menuBar()->addMenu(tr("&View"));
  QAction* projector = view->addAction(tr("&Projector mode"));
  projector->setShortcut(Qt::Key_F8);
  projector->setCheckable(true);
  connect(projector, &QAction::toggled, this, &RecorderWindow::set_projector);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("The &time graph"), this, [this] { show_help(Mode::Time); });
  help->addAction(tr("The &XY graph and sweeps"), this, [this] { show_help(Mode::Xy); });
  help->addAction(tr("The t&riggered capture"), this, [this] { show_help(Mode::Trigger); });
  auto* help_here = new QAction(this);
  help_here->setShortcut(QKeySequence::HelpContents);
  connect(help_here, &QAction::triggered, this, [this] { show_help(static_cast<Mode>(mode_->currentIndex())); });
  addAction(help_here);
}

QWidget* RecorderWindow::build_inputs() {
  auto* box = new QGroupBox(tr("Inputs"));
  auto* grid = new QGridLayout(box);
  for (int i = 0; i < kInputCount; ++i) {
    ticks_[i] = new QCheckBox(signal_title(i));
    ticks_[i]->setObjectName("tick_" + signal_text(i));
    live_[i] = new QLabel("-");
    live_[i]->setObjectName("live_" + signal_text(i));
    live_[i]->setMinimumWidth(90);
    live_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    units_[i] = new QComboBox;
    units_[i]->setObjectName("unit_" + signal_text(i));
    units_[i]->addItem(tr("counts"), static_cast<int>(Unit::Counts));
    units_[i]->addItem(tr("volts"), static_cast<int>(Unit::Volts));
    if (i == kResistanceInput) units_[i]->addItem(tr("ohms"), static_cast<int>(Unit::Ohms));
    units_[i]->addItem(tr("calibrated..."), static_cast<int>(Unit::Calibrated));
    grid->addWidget(ticks_[i], i, 0);
    grid->addWidget(live_[i], i, 1);
    grid->addWidget(units_[i], i, 2);
    connect(ticks_[i], &QCheckBox::toggled, this, [this] {
      read_setup();
      changed_ = true;
    });
    connect(units_[i], &QComboBox::activated, this, [this, i] {
      const auto unit = static_cast<Unit>(units_[i]->currentData().toInt());
      if (unit == Unit::Calibrated) {
        calibrate(i);
      } else {
        experiment_.setup().quantities[static_cast<std::size_t>(i)].unit = unit;
        store_units();
      }
      show_setup();
      changed_ = true;
    });
  }
  return box;
}

QWidget* RecorderWindow::build_mode() {
  auto* box = new QGroupBox(tr("Mode"));
  auto* column = new QVBoxLayout(box);
  mode_ = new QComboBox;
  mode_->setObjectName("mode");
  mode_->addItems({tr("Time graph"), tr("XY graph and sweep"), tr("Triggered capture")});
  column->addWidget(mode_);
  mode_pages_ = new QStackedWidget;
  column->addWidget(mode_pages_);

  auto* time = new QWidget;
  auto* time_form = new QFormLayout(time);
  rate_ = spin<QDoubleSpinBox>(time, 0.0002, 100000, 10);
  rate_->setDecimals(4);
  rate_->setObjectName("rate");
  rate_->setSuffix(tr(" /s"));
  rate_->setToolTip(tr("Samples a second: 0.0003 is about one an hour"));
  bus_pace_ = new QCheckBox(tr("At the bus's pace (one chip's inputs)"));
  seconds_ = spin<QDoubleSpinBox>(time, 0, 1e7, 0);
  seconds_->setObjectName("seconds");
  seconds_->setSuffix(tr(" s"));
  seconds_->setSpecialValueText(tr("until Stop"));
  window_ = spin<QDoubleSpinBox>(time, 0, 1e7, 0);
  window_->setSuffix(tr(" s"));
  window_->setSpecialValueText(tr("all"));
  time_form->addRow(tr("Rate"), rate_);
  time_form->addRow(bus_pace_);
  time_form->addRow(tr("Length"), seconds_);
  time_form->addRow(tr("Show the last"), window_);
  mode_pages_->addWidget(time);

  auto* xy = new QWidget;
  auto* xy_form = new QFormLayout(xy);
  x_signal_ = new QComboBox;
  x_signal_->setObjectName("x_signal");
  y_signal_ = new QComboBox;
  y_signal_->setObjectName("y_signal");
  fill_signals(x_signal_, kSignalCount);
  fill_signals(y_signal_, kSignalCount);
  x_signal_->setCurrentIndex(kOut1);
  y_signal_->setCurrentIndex(3);
  sweep_output_ = new QComboBox;
  sweep_output_->addItems({signal_title(kOut1), signal_title(kOut2)});
  sweep_from_ = spin<QSpinBox>(xy, 0, 255, 0);
  sweep_to_ = spin<QSpinBox>(xy, 0, 255, 255);
  sweep_step_ = spin<QSpinBox>(xy, 1, 255, 5);
  sweep_step_->setObjectName("sweep_step");
  sweep_settle_ = spin<QDoubleSpinBox>(xy, 0, 60, 0.05);
  sweep_settle_->setObjectName("sweep_settle");
  sweep_settle_->setSuffix(tr(" s"));
  xy_form->addRow(tr("Across (x)"), x_signal_);
  xy_form->addRow(tr("Up (y)"), y_signal_);
  xy_form->addRow(tr("Sweep"), sweep_output_);
  xy_form->addRow(tr("From"), sweep_from_);
  xy_form->addRow(tr("To"), sweep_to_);
  xy_form->addRow(tr("Step"), sweep_step_);
  xy_form->addRow(tr("Settle"), sweep_settle_);
  mode_pages_->addWidget(xy);

  auto* trigger = new QWidget;
  auto* trigger_form = new QFormLayout(trigger);
  trigger_input_ = new QComboBox;
  fill_signals(trigger_input_, kInputCount);
  trigger_input_->setCurrentIndex(3);
  trigger_level_ = spin<QSpinBox>(trigger, 0, 255, 128);
  trigger_level_->setObjectName("trigger_level");
  trigger_edge_ = new QComboBox;
  trigger_edge_->addItems({tr("rising"), tr("falling")});
  trigger_pre_ = spin<QSpinBox>(trigger, 0, 100000, 100);
  trigger_pre_->setObjectName("trigger_pre");
  trigger_count_ = spin<QSpinBox>(trigger, 2, 1000000, 1000);
  trigger_count_->setObjectName("trigger_count");
  trigger_rate_ = spin<QDoubleSpinBox>(trigger, 0, 100000, 1000);
  trigger_rate_->setObjectName("trigger_rate");
  trigger_rate_->setSuffix(tr(" /s"));
  trigger_rate_->setSpecialValueText(tr("the bus's pace"));
  trigger_timeout_ = spin<QDoubleSpinBox>(trigger, 0, 3600, 10);
  trigger_timeout_->setSuffix(tr(" s"));
  trigger_timeout_->setSpecialValueText(tr("none"));
  trigger_form->addRow(tr("Input"), trigger_input_);
  trigger_form->addRow(tr("Level"), trigger_level_);
  trigger_form->addRow(tr("Edge"), trigger_edge_);
  trigger_form->addRow(tr("Before the trigger"), trigger_pre_);
  trigger_form->addRow(tr("Samples"), trigger_count_);
  trigger_form->addRow(tr("Rate"), trigger_rate_);
  trigger_form->addRow(tr("Give up after"), trigger_timeout_);
  mode_pages_->addWidget(trigger);

  connect(mode_, &QComboBox::currentIndexChanged, this, [this](int index) {
    mode_pages_->setCurrentIndex(index);
    fits_.clear();
    changed_ = true;
  });
  for (QComboBox* axis : {x_signal_, y_signal_}) {
    connect(axis, &QComboBox::currentIndexChanged, this, [this] {
      fits_.clear();
      changed_ = true;
    });
  }
  connect(window_, &QDoubleSpinBox::valueChanged, this, [this] { changed_ = true; });
  return box;
}

QWidget* RecorderWindow::build_outputs() {
  auto* box = new QGroupBox(tr("Outputs"));
  auto* grid = new QGridLayout(box);
  for (int out = 0; out < 2; ++out) {
    out_sliders_[out] = new QSlider(Qt::Horizontal);
    out_sliders_[out]->setObjectName(QString("slider_out%1").arg(out + 1));
    out_sliders_[out]->setRange(0, 255);
    out_volts_[out] = spin<QDoubleSpinBox>(box, 0, volts(255), 0);
    out_volts_[out]->setObjectName(QString("volts_out%1").arg(out + 1));
    out_volts_[out]->setDecimals(3);
    out_volts_[out]->setSingleStep(1 / kCountsPerVolt);
    out_volts_[out]->setSuffix(" V");
    grid->addWidget(new QLabel(signal_title(kOut1 + out)), out, 0);
    grid->addWidget(out_sliders_[out], out, 1);
    grid->addWidget(out_volts_[out], out, 2);
    connect(out_sliders_[out], &QSlider::valueChanged, this, [this, out](int count) {
      const QSignalBlocker quiet(out_volts_[out]);
      out_volts_[out]->setValue(volts(count));
      output_timer_.setProperty("output", out);
      output_timer_.start();
    });
    connect(out_volts_[out], &QDoubleSpinBox::editingFinished, this, [this, out] {
      out_sliders_[out]->setValue(static_cast<int>(std::lround(out_volts_[out]->value() * kCountsPerVolt)));
    });
  }
  connect(&output_timer_, &QTimer::timeout, this, [this] { write_output(output_timer_.property("output").toInt()); });
  step_ = new QCheckBox(tr("At the start, step"));
  step_->setObjectName("step");
  step_output_ = new QComboBox;
  step_output_->addItems({signal_text(kOut1), signal_text(kOut2)});
  step_value_ = spin<QSpinBox>(box, 0, 255, 255);
  step_value_->setObjectName("step_value");
  auto* step_row = new QHBoxLayout;
  step_row->addWidget(step_);
  step_row->addWidget(step_output_);
  step_row->addWidget(new QLabel(tr("to")));
  step_row->addWidget(step_value_);
  grid->addLayout(step_row, 2, 0, 1, 3);
  return box;
}

QWidget* RecorderWindow::build_runs() {
  auto* box = new QGroupBox(tr("Runs"));
  auto* column = new QVBoxLayout(box);
  run_list_ = new QListWidget;
  run_list_->setObjectName("runs");
  run_list_->setMaximumHeight(140);
  column->addWidget(run_list_);
  auto* remove = new QPushButton(tr("&Delete run"));
  column->addWidget(remove);
  connect(run_list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = run_list_->row(item);
    if (row < 0 || row >= static_cast<int>(experiment_.size())) return;
    const QScopedValueRollback editing(editing_list_, true);
    experiment_.rename(static_cast<std::size_t>(row), item->text().toStdString());
    experiment_.set_hidden(static_cast<std::size_t>(row), item->checkState() != Qt::Checked);
  });
  connect(run_list_, &QListWidget::currentRowChanged, this, [this] { changed_ = true; });
  connect(remove, &QPushButton::clicked, this, [this] {
    const int row = run_list_->currentRow();
    if (row < 0 || recording()) return;
    fits_.clear();
    experiment_.remove(static_cast<std::size_t>(row));
  });
  return box;
}

QWidget* RecorderWindow::build_analysis() {
  auto* box = new QGroupBox(tr("Analysis of the selected run (drag on the graph to choose a range)"));
  auto* row = new QHBoxLayout(box);
  analysed_ = new QComboBox;
  analysed_->setObjectName("analysed");
  fill_signals(analysed_, kSignalCount);
  analysed_->setCurrentIndex(3);
  row->addWidget(new QLabel(tr("Of")));
  row->addWidget(analysed_);
  auto* stats = new QPushButton(tr("Statistics"));
  auto* line = new QPushButton(tr("Fit a line"));
  auto* exponential = new QPushButton(tr("Fit an exponential"));
  row->addWidget(stats);
  row->addWidget(line);
  row->addWidget(exponential);
  results_ = new QLabel;
  results_->setObjectName("results");
  results_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  results_->setWordWrap(true);
  results_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long result never widens the window
  row->addWidget(results_, 1);
  connect(stats, &QPushButton::clicked, this, &RecorderWindow::analyse_statistics);
  connect(line, &QPushButton::clicked, this, &RecorderWindow::analyse_line);
  connect(exponential, &QPushButton::clicked, this, &RecorderWindow::analyse_exponential);
  return box;
}

// What the experiment tells: the window shows it.
void RecorderWindow::runs_changed() {
  // A list the user is editing shows the change already, and is not filled anew
  // under the item being edited.
  if (!editing_list_) refresh_run_list();
  changed_ = true;
}

void RecorderWindow::run_grew(std::size_t index) {
  if (index + 1 != experiment_.size()) return;
  const Run& run = experiment_.last();
  for (std::size_t c = 0; c < run.signal_ids().size(); ++c) {
    const int input = run.signal_ids()[c];
    if (input < kInputCount) {
      live_[input]->setText(value_text(experiment_.setup().quantities[static_cast<std::size_t>(input)],
                                       run.count(run.size() - 1, static_cast<int>(c))));
    }
  }
  changed_ = true;
}

void RecorderWindow::setup_changed() { show_setup(); }

void RecorderWindow::dirty_changed() { retitle(); }

void RecorderWindow::journal_failed(std::size_t index, const std::string& what) {
  const QString text = QString::fromUtf8(what.c_str());
  statusBar()->showMessage(index + 1 == experiment_.size() && !recording() && experiment_.last().empty()
                               ? tr("This run has no journal: %1").arg(text)
                               : tr("The journal stopped: %1").arg(text));
}

void RecorderWindow::retitle() {
  QString title = tr("Korvalab Recorder");
  if (!experiment_.file().empty()) {
    title += QString::fromUtf8(" \u2014 ") + QString::fromStdString(experiment_.file().filename().string());
  }
  setWindowTitle(title + (experiment_.dirty() ? " *" : ""));
}

// The ticked inputs keep the order they were chosen in (a command line's
// --inputs v,light records v first); newly ticked ones come last.
void RecorderWindow::read_setup() {
  std::vector<int> inputs;
  for (const int i : experiment_.setup().inputs) {
    if (ticks_[i]->isChecked()) inputs.push_back(i);
  }
  for (int i = 0; i < kInputCount; ++i) {
    if (ticks_[i]->isChecked() && std::find(inputs.begin(), inputs.end(), i) == inputs.end()) inputs.push_back(i);
  }
  experiment_.setup().inputs = inputs;
  experiment_.setup().rate = bus_pace_->isChecked() ? 0.0 : rate_->value();
  experiment_.setup().mode = static_cast<Mode>(mode_->currentIndex());
}

void RecorderWindow::show_setup() {
  for (int i = 0; i < kInputCount; ++i) {
    const QSignalBlocker quiet(ticks_[i]);
    ticks_[i]->setChecked(std::find(experiment_.setup().inputs.begin(), experiment_.setup().inputs.end(), i) != experiment_.setup().inputs.end());
    const Quantity& q = experiment_.setup().quantities[static_cast<std::size_t>(i)];
    const int at = units_[i]->findData(static_cast<int>(q.unit));
    const QSignalBlocker quiet_unit(units_[i]);
    units_[i]->setItemText(units_[i]->count() - 1,
                           q.unit == Unit::Calibrated
                               ? QString::fromStdString(q.calibration.name + " (" + q.calibration.unit + ")")
                               : tr("calibrated..."));
    units_[i]->setCurrentIndex(std::max(at, 0));
  }
  bus_pace_->setChecked(experiment_.setup().rate == 0);
  if (experiment_.setup().rate > 0) rate_->setValue(experiment_.setup().rate);
  mode_->setCurrentIndex(static_cast<int>(experiment_.setup().mode));
}

// Units and calibrations are the user's own, kept from one start to the next.
void RecorderWindow::load_units() {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, "korvalab", "recorder");
  for (int i = 0; i < kInputCount; ++i) {
    settings.beginGroup("unit_" + signal_text(i));
    Quantity& q = experiment_.setup().quantities[static_cast<std::size_t>(i)];
    const QString unit = settings.value("unit", "counts").toString();
    q.unit = unit == "volts" ? Unit::Volts : unit == "ohms" && i == kResistanceInput ? Unit::Ohms
             : unit == "calibrated"                                                  ? Unit::Calibrated
                                                                                     : Unit::Counts;
    Calibration c;
    c.name = settings.value("name").toString().toStdString();
    c.unit = settings.value("symbol").toString().toStdString();
    c.count_a = settings.value("count_a", 0).toDouble();
    c.value_a = settings.value("value_a", 0).toDouble();
    c.count_b = settings.value("count_b", 255).toDouble();
    c.value_b = settings.value("value_b", 255).toDouble();
    if (q.unit == Unit::Calibrated && !c.problem().empty()) q.unit = Unit::Counts;
    q.calibration = c;
    settings.endGroup();
  }
}

void RecorderWindow::store_units() {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, "korvalab", "recorder");
  static const char* const kUnits[] = {"counts", "volts", "ohms", "calibrated"};
  for (int i = 0; i < kInputCount; ++i) {
    const Quantity& q = experiment_.setup().quantities[static_cast<std::size_t>(i)];
    settings.beginGroup("unit_" + signal_text(i));
    settings.setValue("unit", kUnits[static_cast<int>(q.unit)]);
    settings.setValue("name", QString::fromStdString(q.calibration.name));
    settings.setValue("symbol", QString::fromStdString(q.calibration.unit));
    settings.setValue("count_a", q.calibration.count_a);
    settings.setValue("value_a", q.calibration.value_a);
    settings.setValue("count_b", q.calibration.count_b);
    settings.setValue("value_b", q.calibration.value_b);
    settings.endGroup();
  }
}

void RecorderWindow::set_unit(int input, const Quantity& quantity) {
  experiment_.setup().quantities[static_cast<std::size_t>(input)] = quantity;
  store_units();
  show_setup();
  changed_ = true;
}

void RecorderWindow::calibrate(int input) {
  QDialog dialog(this);
  dialog.setWindowTitle(tr("Calibrate %1").arg(signal_title(input)));
  auto* form = new QFormLayout(&dialog);
  const Calibration& old = experiment_.setup().quantities[static_cast<std::size_t>(input)].calibration;
  auto* name = new QLineEdit(QString::fromStdString(old.name.empty() ? "Temperature" : old.name));
  auto* unit = new QLineEdit(QString::fromStdString(old.unit.empty() ? "\u00b0C" : old.unit));
  QDoubleSpinBox* boxes[4];
  const double values[4] = {old.count_a, old.value_a, old.count_b, old.value_b};
  for (int k = 0; k < 4; ++k) {
    boxes[k] = spin<QDoubleSpinBox>(&dialog, -1e9, 1e9, values[k]);
    boxes[k]->setDecimals(3);
  }
  form->addRow(tr("What is measured"), name);
  form->addRow(tr("Unit"), unit);
  form->addRow(tr("First point: count"), boxes[0]);
  form->addRow(tr("First point: value"), boxes[1]);
  form->addRow(tr("Second point: count"), boxes[2]);
  form->addRow(tr("Second point: value"), boxes[3]);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  while (dialog.exec() == QDialog::Accepted) {
    Calibration c{name->text().toStdString(), unit->text().toStdString(), boxes[0]->value(), boxes[1]->value(),
                  boxes[2]->value(), boxes[3]->value()};
    if (const std::string problem = c.problem(); !problem.empty()) {
      tell(QCoreApplication::translate(Calibration::kTextContext, problem.c_str()));
      continue;
    }
    set_unit(input, Quantity::calibrated(std::move(c)));
    return;
  }
}

void RecorderWindow::set_mode(Mode mode) { mode_->setCurrentIndex(static_cast<int>(mode)); }

void RecorderWindow::set_projector(bool on) {
  projector_ = on;
  QFont font = QApplication::font();
  font.setPointSizeF(on ? 16 : 10);
  setFont(font);
  graph_->set_projector(on);
  changed_ = true;
}

void RecorderWindow::set_analysed_signal(int signal) { analysed_->setCurrentIndex(signal); }

void RecorderWindow::keyPressEvent(QKeyEvent* event) { QMainWindow::keyPressEvent(event); }

// An error is shown in a box; a command line that records, exports and quits has
// nobody to click it away, so there it goes to standard error.
void RecorderWindow::tell(const QString& what) {
  statusBar()->showMessage(what);
  if (pending_) {
    std::fprintf(stderr, "recorder: %s\n", what.toUtf8().constData());
  } else {
    QMessageBox::warning(this, tr("Korvalab Recorder"), what);
  }
}

void RecorderWindow::start_recording() {
  if (recording()) return;
  read_setup();
  if (mode_->currentIndex() == static_cast<int>(Mode::Xy)) {
    record_sweep();
    return;
  }
  capture::Settings s;
  s.port = kPort;
  s.inputs = experiment_.setup().inputs;
  if (mode_->currentIndex() == static_cast<int>(Mode::Trigger)) {
    const int input = trigger_input_->currentIndex();
    if (std::find(s.inputs.begin(), s.inputs.end(), input) == s.inputs.end()) s.inputs.push_back(input);
    s.rate = trigger_rate_->value();
    s.count = static_cast<std::uint64_t>(trigger_count_->value());
    s.trigger = capture::Trigger{input, static_cast<double>(trigger_level_->value()),
                                 trigger_edge_->currentIndex() == 0 ? capture::Edge::Rising : capture::Edge::Falling,
                                 static_cast<std::size_t>(trigger_pre_->value()), trigger_timeout_->value()};
  } else {
    s.rate = experiment_.setup().rate;
    if (seconds_->value() > 0) s.duration_s = seconds_->value();
  }
  if (s.inputs.empty()) {
    tell(tr("Tick at least one input to record."));
    return;
  }
  if (step_->isChecked()) {
    s.steps.push_back({step_output_->currentIndex(), static_cast<std::uint8_t>(step_value_->value())});
  }
  try {
    acquisition_ = std::make_unique<Acquisition>(s);
  } catch (const std::exception& e) {
    tell(QString::fromUtf8(e.what()));
    return;
  }
  fits_.clear();
  experiment_.add(Run(tr("Run %1").arg(experiment_.size() + 1).toStdString(), s.inputs));
  graph_->clear_selection();
  connect(acquisition_.get(), &Acquisition::finished, this, &RecorderWindow::recording_ended);
  acquisition_->start();
  record_->setText(tr("&Stop"));
}

void RecorderWindow::stop_recording() {
  if (acquisition_) acquisition_->stop();
}

void RecorderWindow::record_sweep() {
  capture::SweepSettings s;
  s.port = kPort;
  s.output = sweep_output_->currentIndex();
  s.settle_s = sweep_settle_->value();
  s.inputs = experiment_.setup().inputs;
  if (s.inputs.empty()) {
    tell(tr("Tick at least one input to read at each step of the sweep."));
    return;
  }
  const int from = sweep_from_->value(), to = sweep_to_->value(), step = sweep_step_->value();
  for (int v = from; from <= to ? v <= to : v >= to; v += from <= to ? step : -step) {
    s.values.push_back(static_cast<std::uint8_t>(v));
  }
  std::vector<int> ids{kOut1 + s.output};
  ids.insert(ids.end(), s.inputs.begin(), s.inputs.end());
  // A session of its own, as a recording is: the window stays live, the run
  // grows at each step, and Stop ends it within its settle time.
  try {
    acquisition_ = std::make_unique<Acquisition>(s);
  } catch (const std::exception& e) {
    tell(QString::fromUtf8(e.what()));
    emit recording_finished(QString::fromUtf8(e.what()));
    return;
  }
  fits_.clear();
  graph_->clear_selection();
  experiment_.add(Run(tr("Sweep %1").arg(experiment_.size() + 1).toStdString(), ids));
  x_signal_->setCurrentIndex(ids[0]);
  connect(acquisition_.get(), &Acquisition::finished, this, &RecorderWindow::recording_ended);
  acquisition_->start();
  record_->setText(tr("&Stop"));
}

void RecorderWindow::on_frame() {
  if (acquisition_ && !experiment_.empty()) {
    experiment_.grow(experiment_.size() - 1, [this](Run& run) { acquisition_->take_into(run); });
  }
  if (changed_) {
    changed_ = false;
    redraw();
  }
}

// A reading of every input, a session of its own: the window goes on while
// another program holds the bus, and shows the values (or why there are none)
// when the reading ends. A poll still waiting for the bus is not doubled.
void RecorderWindow::poll_inputs() {
  if (recording() || pending_ || poller_) return;
  capture::ScanSettings s;
  s.port = kPort;
  for (int i = 0; i < kInputCount; ++i) s.inputs.push_back(i);
  try {
    poller_ = std::make_unique<Acquisition>(s);
  } catch (const std::exception& e) {
    statusBar()->showMessage(QString::fromUtf8(e.what()));
    return;
  }
  connect(poller_.get(), &Acquisition::finished, this, [this](const QString& error) {
    Run reading("inputs", {0, 1, 2, 3, 4, 5, 6, 7});
    poller_->take_into(reading);
    const bool no_answer = poller_->no_answer();
    // Its thread has ended; it goes after this signal (with the window at the latest).
    Acquisition* done = poller_.release();
    done->setParent(this);
    done->deleteLater();
    if (!error.isEmpty() || reading.empty()) {
      for (QLabel* label : live_) label->setText("-");
      if (!error.isEmpty()) statusBar()->showMessage(error);
    } else if (!recording()) {
      for (int i = 0; i < kInputCount; ++i) {
        live_[i]->setText(no_answer ? QStringLiteral("-")
                                    : value_text(experiment_.setup().quantities[static_cast<std::size_t>(i)],
                                                 reading.count(0, i)));
      }
    }
    emit inputs_shown();
  });
  poller_->start();
}

// An output written by a session of its own; a value asked for while one is
// written follows it, the latest only.
void RecorderWindow::write_output(int output) {
  if (writer_) {
    output_waiting_ = output;
    return;
  }
  capture::WriteSettings s;
  s.port = kPort;
  s.outputs = {{output, static_cast<std::uint8_t>(out_sliders_[output]->value())}};
  try {
    writer_ = std::make_unique<Acquisition>(std::move(s));
  } catch (const std::exception& e) {
    statusBar()->showMessage(QString::fromUtf8(e.what()));
    return;
  }
  connect(writer_.get(), &Acquisition::finished, this, [this](const QString& error) {
    Acquisition* done = writer_.release();
    done->setParent(this);
    done->deleteLater();
    if (!error.isEmpty()) statusBar()->showMessage(error);
    emit output_written(error);
    if (output_waiting_) write_output(*std::exchange(output_waiting_, std::nullopt));
  });
  writer_->start();
}

void RecorderWindow::recording_ended(const QString& error) {
  if (acquisition_ && !experiment_.empty()) {
    const std::size_t last = experiment_.size() - 1;
    experiment_.grow(last, [this](Run& run) { acquisition_->take_into(run); });
    experiment_.sync(last);
    const Run& run = experiment_.last();
    QString summary = tr("%1: %2 samples").arg(QString::fromStdString(run.name())).arg(run.size());
    if (acquisition_->missed() > 0) summary += tr(", %1 missed").arg(acquisition_->missed());
    if (acquisition_->no_answer()) summary += tr("; a converter did not answer: its readings are no data");
    statusBar()->showMessage(summary);
    // A command line's run has no one to read the status bar: what it lacks is
    // said on standard error, in the words korvactl capture uses.
    if (pending_ && acquisition_->missed() > 0) {
      std::fprintf(stderr,
                   "recorder: grid points missed: %llu (the capture could not keep up at %g samples a second)\n",
                   static_cast<unsigned long long>(acquisition_->missed()), acquisition_->rate());
    }
    if (pending_ && acquisition_->no_answer()) {
      std::fprintf(stderr, "recorder: a converter did not answer: its readings of 255 are no data\n");
    }
  }
  acquisition_.reset();
  record_->setText(tr("&Record"));
  refresh_run_list();
  changed_ = true;
  if (!error.isEmpty()) tell(error);
  emit recording_finished(error);
  if (pending_) {
    int status = error.isEmpty() ? 0 : 1;
    if (status == 0 && !pending_->export_file.isEmpty()) {
      try {
        redraw();
        export_to(pending_->export_file);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "recorder: %s\n", e.what());
        status = 1;
      }
    }
    if (pending_->quit) {
      if (status == 0) experiment_.discard();
      QCoreApplication::exit(status);
    }
  }
}

const Run* RecorderWindow::analysed_run() const {
  const int row = run_list_->currentRow();
  if (row >= 0 && row < static_cast<int>(experiment_.size())) return &experiment_[static_cast<std::size_t>(row)];
  return experiment_.empty() ? nullptr : &experiment_.last();
}

void RecorderWindow::redraw() {
  std::vector<Graph::Trace> traces;
  const bool xy = mode_->currentIndex() == static_cast<int>(Mode::Xy);
  const auto unit_of = [&](int signal) { return unit_text(shown_as(experiment_.setup(), signal)); };
  const auto quantity_of = [&](int signal) { return shown_as(experiment_.setup(), signal); };
  const std::size_t columns = graph_->columns();
  const int x = x_signal_->currentIndex(), y = y_signal_->currentIndex();
  // The traces a run draws: one against x in the XY graph, one per input against time.
  const auto traces_of = [&](const Run& run) -> std::size_t {
    if (run.hidden() || run.empty()) return 0;
    if (xy) return run.column_of(x) >= 0 && run.column_of(y) >= 0 ? 1 : 0;
    return static_cast<std::size_t>(std::count_if(run.signal_ids().begin(), run.signal_ids().end(),
                                                  [](int signal) { return signal < kInputCount; }));
  };
  // The latest runs' traces, kMostTraces at most: a chart makes thousands of lines
  // in seconds, and shows nothing in them (a session of 10,000 runs).
  std::vector<std::size_t> drawn;  // the runs' places
  std::size_t wanted = 0, shown_traces = 0;
  for (std::size_t r = experiment_.size(); r-- > 0;) {
    const Run* run = &experiment_[r];
    const std::size_t n = traces_of(*run);
    if (n > 0 && wanted == shown_traces && shown_traces + n <= kMostTraces) {
      drawn.insert(drawn.begin(), r);
      shown_traces += n;
    }
    wanted += n;
  }
  if (wanted != shown_traces && wanted != traces_wanted_) {
    statusBar()->showMessage(
        tr("The graph shows the last %1 of %2 traces: untick runs to choose which.").arg(shown_traces).arg(wanted));
  }
  traces_wanted_ = wanted;
  for (const std::size_t r : drawn) {
    const Run& run = experiment_[r];
    const QString run_name = QString::fromStdString(run.name());
    const int place = static_cast<int>(r);
    if (xy) {
      const int xc = run.column_of(x), yc = run.column_of(y);
      traces.push_back({run_name, place, 0, signal_text(y) + " (" + unit_of(y) + ")",
                        xy_points(run, xc, quantity_of(x), yc, quantity_of(y), 4 * columns)});
      continue;
    }
    double from = run.time(0), to = run.time(run.size() - 1);
    if (window_->value() > 0 && &run == &experiment_.last() && recording()) from = std::max(from, to - window_->value());
    std::vector<Quantity> quantities;
    for (const int signal : run.signal_ids()) quantities.push_back(quantity_of(signal));
    auto envelopes = time_envelopes(run, quantities, from, to, columns);
    for (std::size_t c = 0, input = 0; c < run.signal_ids().size(); ++c) {
      const int signal = run.signal_ids()[c];
      if (signal >= kInputCount) continue;
      traces.push_back({run_name + ": " + signal_text(signal) + " (" + unit_of(signal) + ")", place,
                        static_cast<int>(input++), unit_of(signal), std::move(envelopes[c])});
    }
  }
  traces.insert(traces.end(), fits_.begin(), fits_.end());
  graph_->show_traces(traces, xy ? signal_text(x) + " (" + unit_of(x) + ")" : tr("time (s)"),
                      xy ? signal_text(y) + " (" + unit_of(y) + ")" : QString());
}

void RecorderWindow::refresh_run_list() {
  const QSignalBlocker quiet(run_list_);
  const int current = run_list_->currentRow();
  run_list_->clear();
  for (const Run* run_of : experiment_.runs()) {
    const Run& run = *run_of;
    auto* item = new QListWidgetItem(QString::fromStdString(run.name()), run_list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(run.hidden() ? Qt::Unchecked : Qt::Checked);
    item->setForeground(QBrush(Graph::run_color(run_list_->count() - 1)));
  }
  run_list_->setCurrentRow(current >= 0 && current < run_list_->count() ? current : run_list_->count() - 1);
  changed_ = true;
}

namespace {

// The x and y of the analysed run and signal over the selected range, as the
// graph shows them.
struct Analysed {
  Series series;
  QString what;
};

}  // namespace

static std::optional<Analysed> analysed_series(const Run* run, int signal, bool xy, int x_signal, const Setup& setup,
                                               std::optional<std::pair<double, double>> range) {
  if (run == nullptr) return std::nullopt;
  const int column = run->column_of(signal);
  if (column < 0) return std::nullopt;
  const auto quantity = [&](int s) { return shown_as(setup, s); };
  Analysed a;
  if (xy) {
    const int x_column = run->column_of(x_signal);
    if (x_column < 0) return std::nullopt;
    for (std::size_t s = 0; s < run->size(); ++s) {
      const double x = quantity(x_signal).value(run->count(s, x_column));
      if (range && (x < range->first || x > range->second)) continue;
      a.series.x.push_back(x);
      a.series.y.push_back(quantity(signal).value(run->count(s, column)));
    }
  } else {
    auto [first, last] = range ? run->range(range->first, range->second)
                               : std::pair<std::size_t, std::size_t>{0, run->size()};
    a.series = series(*run, column, quantity(signal), first, last);
  }
  a.what = QString::fromStdString(run->name()) + ": " + signal_text(signal);
  return a;
}

QString RecorderWindow::analysis_text() const { return analysis_; }

QString RecorderWindow::fit_axis() const {
  // The axis of the fitted signal's traces: its unit against time, the y signal's
  // title in the XY graph.
  if (mode_->currentIndex() == static_cast<int>(Mode::Xy)) {
    const int y = y_signal_->currentIndex();
    return signal_text(y) + " (" + unit_text(shown_as(experiment_.setup(), y)) + ")";
  }
  return unit_text(shown_as(experiment_.setup(), analysed_->currentIndex()));
}

void RecorderWindow::analyse_statistics() {
  const auto a = analysed_series(analysed_run(), analysed_->currentIndex(), mode_->currentIndex() == 1,
                                 x_signal_->currentIndex(), experiment_.setup(), graph_->selection());
  const auto s = a ? statistics(a->series.y) : std::nullopt;
  if (!s) {
    results_->setText(analysis_ = tr("No samples of that signal in the range."));
    return;
  }
  analysis_ = tr("%1: n = %2, min %3, max %4, mean %5, standard deviation %6")
                  .arg(a->what)
                  .arg(s->n)
                  .arg(number(s->min, 6), number(s->max, 6), number(s->mean, 6), number(s->stddev, 4));
  results_->setText(analysis_);
}

void RecorderWindow::analyse_line() {
  const bool xy = mode_->currentIndex() == 1;
  const auto a = analysed_series(analysed_run(), analysed_->currentIndex(), xy, x_signal_->currentIndex(), experiment_.setup(),
                                 graph_->selection());
  const auto fit = a ? fit_line(a->series.x, a->series.y) : std::nullopt;
  if (!fit) {
    results_->setText(analysis_ = tr("A line needs two or more points at different places."));
    return;
  }
  const auto [lo, hi] = std::minmax_element(a->series.x.begin(), a->series.x.end());
  fitted_line_ = fit;
  fits_.push_back({tr("line fit"), 0, 0, fit_axis(), {{*lo, fit->value(*lo)}, {*hi, fit->value(*hi)}}, true});
  analysis_ = tr("%1: slope %2, intercept %3, R\u00b2 = %4")
                  .arg(a->what, number(fit->slope, 6), number(fit->intercept, 6), number(fit->r2, 5));
  results_->setText(analysis_);
  changed_ = true;
}

void RecorderWindow::analyse_exponential() {
  const bool xy = mode_->currentIndex() == 1;
  const auto a = analysed_series(analysed_run(), analysed_->currentIndex(), xy, x_signal_->currentIndex(), experiment_.setup(),
                                 graph_->selection());
  const auto fit = a ? fit_exponential(a->series.x, a->series.y) : std::nullopt;
  if (!fit) {
    results_->setText(analysis_ = tr("No exponential fits these samples."));
    return;
  }
  std::vector<Point> curve;
  const double x0 = a->series.x.front(), x1 = a->series.x.back();
  for (int k = 0; k <= 200; ++k) {
    const double x = x0 + (x1 - x0) * k / 200;
    curve.push_back({x, fit->value(x)});
  }
  fitted_exponential_ = fit;
  fits_.push_back({tr("exponential fit"), 0, 0, fit_axis(), std::move(curve), true});
  analysis_ = tr("%1: time constant %2 s, towards %3, R\u00b2 = %4")
                  .arg(a->what, number(fit->tau, 5), number(fit->asymptote, 5), number(fit->r2, 5));
  results_->setText(analysis_);
  changed_ = true;
}

void RecorderWindow::export_to(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  QByteArray bytes;
  if (suffix == "csv") {
    const Run* run = analysed_run();
    if (run == nullptr) throw std::runtime_error(tr("There is no run to export.").toStdString());
    bytes = bytes_of(csv_text(*run, experiment_.setup().quantities));
  } else if (suffix == "xlsx") {
    std::vector<const Run*> all;
    all = experiment_.runs();
    if (all.empty()) throw std::runtime_error(tr("There is no run to export.").toStdString());
    bytes = bytes_of(xlsx_bytes(all, experiment_.setup().quantities));
  } else if (suffix == "png") {
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !graph_->grab().save(&buffer, "PNG")) {
      throw std::runtime_error(tr("%1: the graph could not be made into a picture").arg(path).toStdString());
    }
  } else if (suffix == "svg") {
    QBuffer buffer(&bytes);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(graph_->size());
    svg.setViewBox(QRect(QPoint(0, 0), graph_->size()));
    svg.setTitle(windowTitle());
    QPainter painter(&svg);
    graph_->render(&painter);
    painter.end();
  } else {
    throw std::runtime_error(
        tr("%1: the recorder exports .csv, .xlsx, .png and .svg files").arg(path).toStdString());
  }
  forms::write_file(path, bytes);
}

void RecorderWindow::save_session(const QString& path) {
  if (saving()) {
    tell(tr("A session is being saved: save again once it is."));
    return;
  }
  read_setup();
  // The saving thread writes a copy: the window goes on recording, renaming and
  // deleting runs meanwhile. Taking it costs a copy of the samples, a few tens of
  // milliseconds for ten million.
  auto snapshot = std::make_shared<const Experiment::Snapshot>(experiment_.snapshot(
      recording() ? std::optional<std::size_t>(experiment_.size() - 1) : std::nullopt));
  statusBar()->showMessage(tr("Saving %1...").arg(path));
  saver_ = std::thread([this, snapshot, path] {
    QString error;
    try {
      QByteArray bytes;
      write_session(*snapshot->session, [&](std::string_view text) {
        bytes.append(text.data(), static_cast<qsizetype>(text.size()));
        if (static_cast<std::uint64_t>(bytes.size()) > kSessionMostBytes) {
          throw std::runtime_error(tr("%1 is not saved: its runs take more than the 2 GiB a session file may hold; "
                                      "export the longest to .csv or .xlsx and delete them, then save again")
                                       .arg(path)
                                       .toStdString());
        }
      });
      forms::write_file(path, bytes);
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    QMetaObject::invokeMethod(
        this, [this, path, error, snapshot] { session_written(path, error, *snapshot); }, Qt::QueuedConnection);
  });
}

void RecorderWindow::session_written(const QString& path, const QString& error,
                                     const Experiment::Snapshot& snapshot) {
  if (saver_.joinable()) saver_.join();
  if (!error.isEmpty()) {
    tell(error);
    emit session_saved(error);
    return;
  }
  // The saved runs need their journals no more.
  experiment_.saved(snapshot, QFile::encodeName(path).toStdString());
  statusBar()->showMessage(tr("Saved %1").arg(path));
  emit session_saved({});
}

void RecorderWindow::wait_for_the_save() {
  if (!saving()) return;
  QEventLoop loop;
  connect(this, &RecorderWindow::session_saved, &loop, &QEventLoop::quit);
  loop.exec();
}

bool RecorderWindow::open_session(const QString& path) {
  try {
    experiment_.open(QFile::encodeName(path).toStdString());
  } catch (const std::exception& e) {
    tell(tr("%1 cannot be opened: %2").arg(path, QString::fromUtf8(e.what())));
    return false;
  }
  fits_.clear();
  changed_ = true;
  return true;
}

void RecorderWindow::take_back_abandoned_runs() {
  std::vector<Recovered> found = experiment_.abandoned();
  if (found.empty()) return;
  const auto answer =
      pending_ ? QMessageBox::No
               : QMessageBox::question(this, tr("Korvalab Recorder"),
                                       tr("The recorder ended last time before %n run(s) were saved. Take them back?",
                                          nullptr, static_cast<int>(found.size())));
  if (answer != QMessageBox::Yes) return;
  experiment_.recover(std::move(found));
}

bool RecorderWindow::ask_to_save() {
  if (!experiment_.dirty() || experiment_.empty()) return true;
  const auto answer = QMessageBox::question(this, tr("Korvalab Recorder"), tr("Save the runs before closing?"),
                                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::Save) {
    const QString path = QFileDialog::getSaveFileName(this, tr("Save session"),
                                                      QFile::decodeName(experiment_.file().c_str()),
                                                      tr("Recorder sessions (*.korvarec)"));
    if (path.isEmpty()) return false;
    save_session(path.endsWith(".korvarec") ? path : path + ".korvarec");
    wait_for_the_save();  // the window is drawn meanwhile
    return !experiment_.dirty();
  }
  experiment_.discard();
  return true;
}

void RecorderWindow::closeEvent(QCloseEvent* event) {
  if (recording()) stop_recording();
  wait_for_the_save();
  if (!pending_ && !ask_to_save()) {
    event->ignore();
    return;
  }
  event->accept();
}

void RecorderWindow::show_help(Mode mode) {
  static const char* const kPages[] = {":/recorder/help/time.html", ":/recorder/help/xy.html",
                                       ":/recorder/help/trigger.html"};
  QString page = kPages[static_cast<int>(mode)];
  // A translated page where there is one.
  const QString language = QLocale().name().section('_', 0, 0);
  const QString translated = QString(page).replace(".html", "_" + language + ".html");
  if (QFile::exists(translated)) page = translated;
  auto* dialog = new QDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(tr("Korvalab Recorder help"));
  auto* column = new QVBoxLayout(dialog);
  auto* browser = new QTextBrowser;
  browser->setObjectName("help");
  browser->setSource(QUrl("qrc" + page));
  column->addWidget(browser);
  dialog->resize(640, 520);
  dialog->show();
}

void RecorderWindow::follow(const Request& request) {
  // A command line that records and ends has no one to click a box away: its
  // errors, the session's first, go to standard error.
  if (request.quit || !request.export_file.isEmpty()) pending_ = request;
  if (!request.session_file.isEmpty() && !open_session(request.session_file) && request.quit) {
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    return;
  }
  if (!request.inputs.empty()) experiment_.setup().inputs = request.inputs;
  if (request.rate) experiment_.setup().rate = *request.rate;
  show_setup();
  if (request.seconds) seconds_->setValue(*request.seconds);
  if (request.quit) {
    set_mode(Mode::Time);
    start_recording();
    // A capture refused (its error already told) ends the program; queued, as
    // the event loop that exit() ends has not begun yet.
    if (!recording()) QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  }
}

}  // namespace korva::recorder
