#include "window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "display.h"
#include "korva/forms/text_file.h"
#include "korva/recorder/export.h"

namespace korva::recorder {

namespace {
// The most traces the graph draws at once.
constexpr std::size_t kMostTraces = 256;
}  // namespace

RecorderWindow::RecorderWindow(QWidget* parent) : QMainWindow(parent), graph_(new Graph) {
  setObjectName("RecorderWindow");
  experiment_.observe(this);
  experiment_.setup().inputs = {3};
  experiment_.setup().rate = 10;

  inputs_ = new InputsPanel(experiment_.setup(), [this] { return recording(); });
  mode_ = new ModePanel;
  outputs_ = new OutputsPanel;
  runs_ = new RunsPanel(experiment_);
  analysis_ = new AnalysisPanel(experiment_.setup(), [this] { return analysis_view(); });
  files_ = new FileActions(*this, experiment_, *graph_,
                           {[this] { return runs_->selected(); }, [this] { read_setup(); },
                            [this] { return recording(); }, [this] { return pending_.has_value(); },
                            [this](const QString& what) { tell(what); }});

  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->addWidget(inputs_);
  column->addWidget(mode_);
  record_ = new QPushButton(tr("&Record"));
  record_->setObjectName("record");
  record_->setMinimumHeight(36);
  connect(record_, &QPushButton::clicked, this, [this] { recording() ? stop_recording() : start_recording(); });
  column->addWidget(record_);
  column->addWidget(outputs_);
  share_ = new ClassShare(this);
  auto* share_switch = new ShareSwitch(*share_);
  share_switch->box()->setObjectName("share");
  share_switch->state()->setObjectName("share_state");
  column->addWidget(share_switch);
  column->addStretch();
  left_ = new QScrollArea;
  left_->setObjectName("left");
  left_->setWidget(panel);
  left_->setWidgetResizable(true);
  fit_left_column();

  table_ = new RunTable(experiment_, this);
  table_view_ = new RunTableView;
  table_view_->setModel(table_);
  // Beside the graph, the runs and the current run's table under them: the list
  // in view at any size of the window.
  auto* runs_and_table = new QSplitter(Qt::Vertical);
  runs_and_table->addWidget(runs_);
  runs_and_table->addWidget(table_view_);
  runs_and_table->setStretchFactor(1, 1);
  runs_and_table->setCollapsible(0, false);
  auto* graph_and_table = new QSplitter;
  graph_and_table->setObjectName("graph_and_table");
  graph_and_table->addWidget(graph_);
  graph_and_table->addWidget(runs_and_table);
  graph_and_table->setStretchFactor(0, 3);
  graph_and_table->setStretchFactor(1, 1);
  graph_and_table->setCollapsible(0, false);
  // The graph most of the width, the table a column of numbers beside it.
  graph_and_table->setSizes({820, 380});

  auto* right = new QWidget;
  auto* right_column = new QVBoxLayout(right);
  right_column->setContentsMargins(0, 0, 0, 0);
  right_column->addWidget(graph_and_table, 1);
  readout_ = new QLabel;
  readout_->setObjectName("readout");
  right_column->addWidget(readout_);
  right_column->addWidget(analysis_);

  auto* split = new QSplitter;
  split->addWidget(left_);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  setCentralWidget(split);
  build_menus();
  show_setup();
  retitle();
  resize(1200, 760);

  // What the panels tell the window.
  const auto status = [this](const QString& text) { statusBar()->showMessage(text); };
  // A message longer than the status bar is cut there: its tooltip has it whole
  // (a hardware error's fix comes at its end).
  connect(statusBar(), &QStatusBar::messageChanged, statusBar(), &QWidget::setToolTip);
  connect(inputs_, &InputsPanel::ticks_changed, this, [this] {
    read_setup();
    redraw_soon();
  });
  connect(inputs_, &InputsPanel::units_changed, this, [this] {
    table_->units_changed();
    redraw_soon();
  });
  connect(inputs_, &InputsPanel::read, this, &RecorderWindow::inputs_shown);
  connect(inputs_, &InputsPanel::read, this, &RecorderWindow::close_if_asked);
  connect(inputs_, &InputsPanel::status, this, status);
  connect(inputs_, &InputsPanel::problem, this, &RecorderWindow::tell);
  for (const auto changed : {&ModePanel::mode_changed, &ModePanel::axes_changed}) {
    connect(mode_, changed, this, [this] {
      analysis_->clear_fits();
      redraw_soon();
    });
  }
  connect(mode_, &ModePanel::span_changed, this, &RecorderWindow::redraw_soon);
  connect(outputs_, &OutputsPanel::written, this, &RecorderWindow::output_written);
  connect(outputs_, &OutputsPanel::written, this, &RecorderWindow::close_if_asked);
  connect(outputs_, &OutputsPanel::status, this, status);
  connect(runs_, &RunsPanel::selection_changed, this, [this] {
    show_table_run();
    redraw_soon();
  });
  connect(runs_, &RunsPanel::remove_asked, this, [this](std::size_t index) {
    if (recording()) return;
    analysis_->clear_fits();
    experiment_.remove(index);
  });
  connect(analysis_, &AnalysisPanel::fitted, this, [this] {
    keep_fits();
    redraw_soon();
  });
  connect(analysis_, &AnalysisPanel::point_wanted, this, [this] {
    pick_ = Pick::Slope;
    graph_->pick_next_click();
  });
  connect(graph_, &Graph::picked, this, &RecorderWindow::point_picked);
  // An opened session's fits are drawn again, their numbers worked out anew.
  connect(files_, &FileActions::opened, this, [this] {
    analysis_->show_fits(experiment_.analyses().fits, experiment_.runs());
    redraw_soon();
  });
  connect(files_, &FileActions::saved, this, &RecorderWindow::session_saved);
  connect(files_, &FileActions::saved, this, &RecorderWindow::close_if_asked);

  connect(graph_, &Graph::hovered, this, [this](double x, double y, int axis, const QString& trace) {
    const QString at = graph_->x_reading(x), value = graph_->y_reading(y, axis);
    readout_->setText(trace + ": " + (mode_->mode() == Mode::Xy ? tr("x = %1, y = %2").arg(at, value)
                                                                 : tr("t = %1 s, value = %2").arg(at, value)));
  });
  connect(table_view_, &RunTableView::rows_selected, this, [this] {
    // Rows selected in the table: the graph shows their range.
    if (syncing_) return;
    const QScopedValueRollback syncing(syncing_, true);
    const auto range = table_->range_of(table_view_->selectionModel()->selection(),
                                        mode_->mode() == Mode::Xy ? std::optional<int>(mode_->x_signal()) : std::nullopt);
    range ? graph_->select(range->first, range->second) : graph_->clear_selection();
  });
  connect(table_view_, &RunTableView::export_asked, this, &RecorderWindow::export_table_rows);
  connect(graph_, &Graph::selection_changed, this, [this] {
    select_table_rows();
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
}

RecorderWindow::~RecorderWindow() {
  // The widgets go after the experiment, and a table hidden on the way still
  // reads its titles: it shows no run by then.
  table_->show_run(std::nullopt);
}

void RecorderWindow::build_menus() {
  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  QMenu* view = menuBar()->addMenu(tr("&View"));
  QAction* projector = view->addAction(tr("&Projector mode"));
  projector->setShortcut(Qt::Key_F8);
  projector->setCheckable(true);
  connect(projector, &QAction::toggled, this, &RecorderWindow::set_projector);
  build_lesson_menus(edit, view);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("The &time graph"), this, [this] { show_help(Mode::Time); });
  help->addAction(tr("The &XY graph and sweeps"), this, [this] { show_help(Mode::Xy); });
  help->addAction(tr("The t&riggered capture"), this, [this] { show_help(Mode::Trigger); });
  auto* help_here = new QAction(this);
  help_here->setShortcut(QKeySequence::HelpContents);
  connect(help_here, &QAction::triggered, this, [this] { show_help(mode_->mode()); });
  addAction(help_here);
}

// What the experiment tells: the panels show it.
void RecorderWindow::runs_changed() {
  if (!runs_->editing()) runs_->refresh();
  refresh_undo();
  show_table_run();
  redraw_soon();
}

void RecorderWindow::run_grew(std::size_t index) {
  if (table_->run_index() == index) table_->grew();
  if (index + 1 != experiment_.size()) return;
  inputs_->show_last(experiment_.last());
  redraw_soon();
}

void RecorderWindow::setup_changed() {
  show_setup();
  table_->units_changed();
}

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

void RecorderWindow::read_setup() {
  inputs_->read_into(experiment_.setup());
  mode_->read_into(experiment_.setup());
  keep_fits();
}

// The fits shown go to the experiment, the rest of what a lesson made as it is.
void RecorderWindow::keep_fits() {
  Analyses analyses = experiment_.analyses();
  analyses.fits = analysis_->shown_fits();
  experiment_.set_analyses(std::move(analyses));
}

void RecorderWindow::show_setup() {
  inputs_->show_setup();
  mode_->show_setup(experiment_.setup());
}

AnalysisView RecorderWindow::analysis_view() const {
  const Run* run = runs_->selected();
  const std::vector<const Run*> all = experiment_.runs();
  const auto at = static_cast<std::size_t>(std::find(all.begin(), all.end(), run) - all.begin());
  return {run, at, mode_->mode() == Mode::Xy, mode_->x_signal(), mode_->y_signal(), graph_->selection()};
}

void RecorderWindow::show_table_run() {
  table_->show_run(runs_->selected_index());
  select_table_rows();
}

void RecorderWindow::select_table_rows() {
  // The graph's range selected: the table selects its rows and scrolls to them.
  if (syncing_) return;
  const QScopedValueRollback syncing(syncing_, true);
  const auto range = graph_->selection();
  if (!range) {
    table_view_->select_rows({});
    return;
  }
  table_view_->select_rows(table_->rows_in(range->first, range->second,
                                           mode_->mode() == Mode::Xy ? std::optional<int>(mode_->x_signal()) : std::nullopt));
}

void RecorderWindow::export_table_rows() {
  const QItemSelection rows = table_view_->selectionModel()->selection();
  if (!rows.isEmpty()) {
    QString path = QFileDialog::getSaveFileName(this, tr("Export the selected rows"), {}, "CSV (*.csv)");
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += ".csv";
    try {
      forms::write_file(path, QByteArray::fromStdString(csv_text(table_->run_of(rows), experiment_.setup().quantities)));
      statusBar()->showMessage(tr("Exported to %1").arg(path));
    } catch (const std::exception& e) {
      tell(QString::fromUtf8(e.what()));
    }
  }
}

bool RecorderWindow::open_session(const QString& path) { return files_->open(path); }

void RecorderWindow::save_session(const QString& path) { files_->save(path); }

void RecorderWindow::set_mode(Mode mode) { mode_->set_mode(mode); }

void RecorderWindow::set_projector(bool on) {
  projector_ = on;
  QFont font = QApplication::font();
  font.setPointSizeF(on ? 16 : 10);
  setFont(font);
  graph_->set_projector(on);
  fit_left_column();
  redraw_soon();
}

void RecorderWindow::fit_left_column() {
  // The column as wide as its widgets at the font shown, and its scroll bar:
  // the projector's large font widens it, no unit box or value cut.
  QWidget* panel = left_->widget();
  panel->ensurePolished();
  if (panel->layout() != nullptr) panel->layout()->invalidate();
  left_->setMinimumWidth(panel->sizeHint().width() + left_->verticalScrollBar()->sizeHint().width() +
                         2 * left_->frameWidth());
}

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
  if (mode_->mode() == Mode::Xy) {
    record_sweep();
    return;
  }
  capture::Settings s = mode_->capture(experiment_.setup());
  if (s.inputs.empty()) {
    tell(tr("Tick at least one input to record."));
    return;
  }
  if (const auto step = outputs_->step()) s.steps.push_back(*step);
  try {
    acquisition_ = std::make_unique<Acquisition>(s);
  } catch (const std::exception& e) {
    tell(QString::fromUtf8(e.what()));
    return;
  }
  step_ = outputs_->step();
  analysis_->clear_fits();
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
  capture::SweepSettings s = mode_->sweep(experiment_.setup());
  if (s.inputs.empty()) {
    tell(tr("Tick at least one input to read at each step of the sweep."));
    return;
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
  analysis_->clear_fits();
  graph_->clear_selection();
  experiment_.add(Run(tr("Sweep %1").arg(experiment_.size() + 1).toStdString(), ids));
  mode_->set_x_signal(ids[0]);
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

// The live values, twice a second when nothing is recorded.
void RecorderWindow::poll_inputs() {
  if (recording() || pending_ || close_when_done_) return;
  inputs_->poll();
}

void RecorderWindow::recording_ended(const QString& error) {
  if (acquisition_ && !experiment_.empty()) {
    const std::size_t last = experiment_.size() - 1;
    experiment_.grow(last, [this](Run& run) { acquisition_->take_into(run); });
    experiment_.sync(last);
    const Run& run = experiment_.last();
    // The outputs show what the run left them at: a sweep's last step, or the
    // step a recording started with (written before its first sample).
    if (!run.empty()) {
      const int first = run.signal_of(Column(0));
      if (first == kOut1 || first == kOut2) {
        outputs_->show(first - kOut1, run.count(run.size() - 1, Column(0)));
      } else if (step_) {
        outputs_->show(step_->output, step_->value);
      }
    }
    step_.reset();
    // With the switch on, the run goes to the class too (its outbox first).
    share_->share_run(run, experiment_.setup().quantities);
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
  runs_->refresh();
  redraw_soon();
  if (!error.isEmpty()) tell(error);
  emit recording_finished(error);
  if (pending_) {
    int status = error.isEmpty() ? 0 : 1;
    if (status == 0 && !pending_->export_file.isEmpty()) {
      try {
        redraw();
        export_to(pending_->export_file,
                  pending_->decimal_comma ? FileActions::Table::DecimalComma : FileActions::Table::DecimalPoint);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "recorder: %s\n", e.what());
        status = 1;
      }
    }
    if (pending_->quit) {
      if (status == 0) experiment_.discard();
      QCoreApplication::exit(status);
      return;
    }
  }
  close_if_asked();
}

void RecorderWindow::redraw() {
  std::vector<Graph::Trace> traces;
  trace_origins_.clear();
  const bool xy = mode_->mode() == Mode::Xy;
  const auto unit_of = [&](int signal) { return unit_text(shown_as(experiment_.setup(), signal)); };
  const auto quantity_of = [&](int signal) { return shown_as(experiment_.setup(), signal); };
  const std::size_t columns = graph_->columns();
  const int x = mode_->x_signal(), y = mode_->y_signal();
  // The traces a run draws: one against x in the XY graph, one per input against time.
  const auto traces_of = [&](const Run& run) -> std::size_t {
    if (run.hidden() || run.empty()) return 0;
    if (xy) return run.column_of(x) && run.column_of(y) ? 1 : 0;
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
      traces.push_back({run_name, place, 0, signal_text(y) + " (" + unit_of(y) + ")",
                        xy_points(run, *run.column_of(x), quantity_of(x), *run.column_of(y), quantity_of(y), 4 * columns)});
      trace_origins_.push_back({place, std::string(signal_name(y))});
      add_column_traces(traces, run, place, 1, x);
      continue;
    }
    double from = run.time(0), to = run.time(run.size() - 1);
    const double span = mode_->shown_span();
    if (span > 0 && &run == &experiment_.last() && recording()) from = std::max(from, to - span);
    std::vector<Quantity> quantities;
    for (const int signal : run.signal_ids()) quantities.push_back(quantity_of(signal));
    auto envelopes = time_envelopes(run, quantities, from, to, columns);
    std::size_t input = 0;
    for (std::size_t c = 0; c < run.signal_ids().size(); ++c) {
      const int signal = run.signal_ids()[c];
      if (signal >= kInputCount) continue;
      traces.push_back({run_name + ": " + signal_text(signal) + " (" + unit_of(signal) + ")", place,
                        static_cast<int>(input++), unit_of(signal), std::move(envelopes[c])});
      trace_origins_.push_back({place, std::string(signal_name(signal))});
    }
    add_column_traces(traces, run, place, static_cast<int>(input));
  }
  traces.insert(traces.end(), analysis_->fits().begin(), analysis_->fits().end());
  traces.insert(traces.end(), analysis_->marks().begin(), analysis_->marks().end());
  trace_origins_.resize(traces.size());
  graph_->show_traces(traces, xy ? signal_text(x) + " (" + unit_of(x) + ")" : tr("time (s)"),
                      xy ? signal_text(y) + " (" + unit_of(y) + ")" : QString());
  graph_->set_shading(analysis_->shading(), graph_->axis_for(analysis_->shading_axis()));
  place_notes(drawn, xy);
}

// The window closes once its recording, its reading of the inputs and its output
// write have ended (each may be waiting for a bus another program holds) and its
// save is written: it asks them to end, stays open meanwhile (live, never waiting
// here), and closes when they have, asking then whether to save what is not saved.
void RecorderWindow::closeEvent(QCloseEvent* event) {
  if (recording() || saving() || inputs_->polling() || outputs_->writing()) {
    close_when_done_ = true;
    stop_recording();
    event->ignore();
    return;
  }
  const auto answer = pending_ ? FileActions::Closing::Close : files_->ask_to_save();
  close_when_done_ = answer == FileActions::Closing::Saving;
  if (answer != FileActions::Closing::Close) {
    event->ignore();
    return;
  }
  // Closed, the window reads the inputs no more: a reading started now could
  // wait for the bus and hold the window's end as long.
  poll_.stop();
  event->accept();
}

void RecorderWindow::close_if_asked() {
  if (std::exchange(close_when_done_, false)) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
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
  if (request.seconds) mode_->set_length(*request.seconds);
  if (request.quit) {
    set_mode(Mode::Time);
    start_recording();
    // A capture refused (its error already told) ends the program; queued, as
    // the event loop that exit() ends has not begun yet.
    if (!recording()) QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  }
}

}  // namespace korva::recorder
