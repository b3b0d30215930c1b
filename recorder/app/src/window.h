// The recorder's window: the inputs with their live values and units, the mode
// (a time graph, an XY graph with a staircase sweep, a triggered capture), the
// outputs, the runs, the analysis of a selected range, export and sessions.
//
// Each of those is a panel of its own (inputs_panel.h, mode_panel.h, ...); the
// window composes them around the graph, observes the experiment and passes on
// to the panels what changed in it, and runs the recordings and sweeps.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "acquisition.h"
#include "analysis_panel.h"
#include "class_share.h"
#include "file_actions.h"
#include "graph.h"
#include "inputs_panel.h"
#include "lesson_tools.h"
#include "mode_panel.h"
#include "outputs_panel.h"
#include "run_table.h"
#include "runs_panel.h"
#include "korva/recorder/analysis.h"
#include "korva/recorder/experiment.h"
#include "korva/recorder/journal.h"
#include "korva/recorder/session.h"

namespace korva::recorder {

// What the command line asks: record these inputs at this rate for so long,
// then export and end (or open a session file).
struct Request {
  std::vector<int> inputs;
  std::optional<double> rate;  // 0: the bus's pace
  std::optional<double> seconds;
  QString export_file;
  bool decimal_comma = false;  // the CSV for a spreadsheet that writes 2,5
  bool quit = false;
  QString session_file;
};

class RecorderWindow : public QMainWindow, private ExperimentObserver {
  Q_OBJECT

 public:
  using Mode = recorder::Mode;

  explicit RecorderWindow(QWidget* parent = nullptr);
  ~RecorderWindow() override;
  Q_DISABLE_COPY_MOVE(RecorderWindow)

  // Carries out a command line: set-up, then record (and export and quit) when asked.
  void follow(const Request& request);

  // What the window does, for its menus, its buttons and its tests.
  void start_recording();
  void stop_recording();
  bool recording() const { return acquisition_ != nullptr; }
  void set_mode(Mode mode);
  void set_projector(bool on);
  bool projector() const { return projector_; }
  // Opens a session file (a regular file of at most kSessionMostBytes), or says
  // why not and keeps what is shown.
  bool open_session(const QString& path);
  // Saves the runs and the set-up to a session file on a thread of its own (the
  // window stays live); session_saved() follows.
  void save_session(const QString& path);
  bool saving() const { return files_->saving(); }
  // Exports the shown run (CSV, with a decimal point or comma) or every run
  // (.xlsx), or the graph (.png, .svg), by the file's extension. Raises std::runtime_error or the save's RuntimeError.
  void export_to(const QString& path, FileActions::Table table = FileActions::Table::DecimalPoint) {
    files_->export_to(path, table);
  }
  void take_back_abandoned_runs() { files_->take_back_abandoned_runs(); }

  // The runs, as the experiment holds them (size(), [i], runs()).
  const Experiment& runs() const { return experiment_; }
  const Experiment& experiment() const { return experiment_; }
  const Setup& setup() const { return experiment_.setup(); }
  Graph& graph() { return *graph_; }
  // The data table beside the graph, and its view.
  const RunTable& table() const { return *table_; }
  RunTableView& table_view() { return *table_view_; }
  // The text of the last analysis (statistics, fits) as shown.
  QString analysis_text() const { return analysis_->text(); }
  void analyse_statistics() { analysis_->statistics(); }
  void analyse_line() { analysis_->line(); }
  void analyse_exponential() { analysis_->exponential(); }
  // The signal an analysis and the time graph's fits look at.
  void set_analysed_signal(int signal) { analysis_->set_signal(signal); }
  void set_unit(int input, const Quantity& quantity) { inputs_->set_unit(input, quantity); }
  // The fits of the last analysis, as numbers.
  const std::optional<LinearFit>& fitted_line() const { return analysis_->fitted_line(); }
  const std::optional<ExponentialFit>& fitted_exponential() const { return analysis_->fitted_exponential(); }
  void analyse_quadratic() { analysis_->quadratic(); }
  void analyse_sine() { analysis_->sine(); }
  void analyse_area() { analysis_->area(); }
  void analyse_slope_at(double x) { analysis_->slope_at(x); }
  const AnalysisPanel& analysis() const { return *analysis_; }

  // The lesson's tools beside the analysis (window_lesson.cpp).
  // Edit > Undo: takes back the newest deletion or renaming of a run.
  void undo();
  QAction* undo_action() const { return undo_; }
  // View > Point markers.
  void set_markers(bool on);
  // Analysis > Calculated column...: the dialog, open until OK or Cancel.
  ColumnDialog* ask_for_column();
  // Adds a calculated column (its formula read first); the refusal as shown, or
  // empty when added.
  QString add_column(const CalculatedColumn& column);
  // Analysis > Annotate a point: the next point clicked on the graph is asked a
  // text for.
  void annotate_next_click();
  // Pins an annotation (what the click and its text make).
  void add_annotation(Annotation annotation);
  // Analysis > Remove calculated column > NAME: the column goes, with the notes
  // pinned to its trace; Analysis > Remove annotation > TEXT: note `index` goes.
  void remove_column(const std::string& name);
  void remove_annotation(std::size_t index);
  // The traces drawn, each with the run and the signal it shows (-1 and "" for a fit).
  struct TraceOrigin {
    int run = -1;
    std::string signal;
  };
  const std::vector<TraceOrigin>& trace_origins() const { return trace_origins_; }
  // Reads every input once and shows it in its unit, on a session's thread:
  // inputs_shown() follows (the window does so twice a second when it is not
  // recording).
  void poll_inputs();

  // "Share with the class": the switch's state and the runs it shares.
  ClassShare& class_share() { return *share_; }

 signals:
  void recording_finished(const QString& error);
  // A reading of the inputs ended: the live values show it, or "-".
  void inputs_shown();
  // An output write ended (`error` empty when it was written).
  void output_written(const QString& error);
  // A save ended: `error` is empty when the file is written.
  void session_saved(const QString& error);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void build_menus();
  void retitle();
  // What the experiment tells: the panels show it.
  void runs_changed() override;
  void run_grew(std::size_t index) override;
  void setup_changed() override;
  void dirty_changed() override;
  void journal_failed(std::size_t index, const std::string& what) override;

  void read_setup();  // from the panels into the experiment's set-up, the fits shown too
  void keep_fits();   // the fits shown into the experiment
  void show_setup();  // from the set-up into the panels
  void on_frame();
  void recording_ended(const QString& error);
  void record_sweep();
  // The latest view of what the experiment holds, drawn at the next frame.
  void redraw_soon() { changed_ = true; }
  void redraw();
  void tell(const QString& what);
  // A close asked while recording or saving, carried out once it has ended.
  void close_if_asked();
  AnalysisView analysis_view() const;
  // The data table shows the current run, its rows selected as the graph's range.
  void show_table_run();
  void select_table_rows();
  void export_table_rows();
  // The left column's width: its widgets' at the font shown.
  void fit_left_column();
  void show_help(Mode mode);
  // The lesson's tools: their menus, what a point picked on the graph does, the
  // calculated columns' traces and the annotations' notes in a redraw.
  void build_lesson_menus(QMenu* edit, QMenu* view);
  void point_picked(QPointF position);
  void refresh_undo();
  Quantities shown_quantities() const;
  void add_column_traces(std::vector<Graph::Trace>& traces, const Run& run, int place, int shade,
                         std::optional<int> x_signal = std::nullopt);
  void place_notes(const std::vector<std::size_t>& drawn, bool xy);

  Experiment experiment_{journal_folder()};  // the set-up and the runs
  std::unique_ptr<Acquisition> acquisition_;  // a recording or a sweep
  bool projector_ = false;
  bool changed_ = true;
  bool close_when_done_ = false;  // closed while a session or a save was under way: closes once done
  std::optional<Request> pending_;  // a command line's export and quit, after the recording
  std::optional<capture::OutputStep> step_;  // the step the recording in progress started with
  std::size_t traces_wanted_ = 0;  // the traces the shown runs would draw, at the last redraw

  Graph* graph_;
  QTimer frame_;
  QTimer poll_;
  InputsPanel* inputs_;
  ModePanel* mode_;
  OutputsPanel* outputs_;
  RunsPanel* runs_;
  AnalysisPanel* analysis_;
  FileActions* files_;
  ClassShare* share_;  // "Share with the class"
  QPushButton* record_;
  QLabel* readout_;
  QAction* undo_ = nullptr;
  enum class Pick { Nothing, Slope, Note } pick_ = Pick::Nothing;
  std::vector<TraceOrigin> trace_origins_;
  QScrollArea* left_;
  RunTable* table_;
  RunTableView* table_view_;
  bool syncing_ = false;  // the graph's range and the table's rows are being matched
};

}  // namespace korva::recorder
