// The recorder's window: the inputs with their live values and units, the mode
// (a time graph, an XY graph with a staircase sweep, a triggered capture), the
// outputs, the runs, the analysis of a selected range, export and sessions.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "acquisition.h"
#include "graph.h"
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
  bool saving() const { return saver_.joinable(); }
  // Exports the shown run (CSV) or every run (.xlsx), or the graph (.png, .svg),
  // by the file's extension. Raises std::runtime_error or the save's RuntimeError.
  void export_to(const QString& path);
  void take_back_abandoned_runs();

  // The runs, as the experiment holds them (size(), [i], runs()).
  const Experiment& runs() const { return experiment_; }
  const Experiment& experiment() const { return experiment_; }
  const Setup& setup() const { return experiment_.setup(); }
  Graph& graph() { return *graph_; }
  // The text of the last analysis (statistics, fits) as shown.
  QString analysis_text() const;
  void analyse_statistics();
  void analyse_line();
  void analyse_exponential();
  // The signal an analysis and the time graph's fits look at.
  void set_analysed_signal(int signal);
  void set_unit(int input, const Quantity& quantity);
  // The fits of the last analysis, as numbers.
  const std::optional<LinearFit>& fitted_line() const { return fitted_line_; }
  const std::optional<ExponentialFit>& fitted_exponential() const { return fitted_exponential_; }
  // Reads every input once and shows it in its unit, on a session's thread:
  // inputs_shown() follows (the window does so twice a second when it is not
  // recording).
  void poll_inputs();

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
  QWidget* build_inputs();
  QWidget* build_mode();
  QWidget* build_outputs();
  QWidget* build_runs();
  QWidget* build_analysis();
  void retitle();
  // What the experiment tells.
  void runs_changed() override;
  void run_grew(std::size_t index) override;
  void setup_changed() override;
  void dirty_changed() override;
  void journal_failed(std::size_t index, const std::string& what) override;
  void session_written(const QString& path, const QString& error, const Experiment::Snapshot& snapshot);
  void wait_for_the_save();

  void read_setup();  // from the widgets into setup_
  void show_setup();  // from setup_ into the widgets
  void load_units();
  void store_units();
  void calibrate(int input);

  void on_frame();
  void write_output(int output);
  void recording_ended(const QString& error);
  void record_sweep();
  void redraw();
  void refresh_run_list();
  void tell(const QString& what);
  bool ask_to_save();
  const Run* analysed_run() const;
  // The y axis a fit is drawn against: the fitted signal's.
  QString fit_axis() const;
  void show_help(Mode mode);

  Experiment experiment_{journal_folder()};  // the set-up and the runs
  bool editing_list_ = false;  // the user is editing the run list
  std::thread saver_;       // a save in progress
  std::unique_ptr<Acquisition> acquisition_;  // a recording or a sweep
  std::unique_ptr<Acquisition> poller_;       // a reading of the inputs
  std::unique_ptr<Acquisition> writer_;       // an output write
  std::optional<int> output_waiting_;         // an output to write after it
  bool projector_ = false;
  bool changed_ = true;
  std::optional<Request> pending_;  // a command line's export and quit, after the recording
  std::vector<Graph::Trace> fits_;
  QString analysis_;
  std::optional<LinearFit> fitted_line_;
  std::optional<ExponentialFit> fitted_exponential_;
  std::size_t traces_wanted_ = 0;  // the traces the shown runs would draw, at the last redraw

  Graph* graph_;
  QTimer frame_;
  QTimer poll_;
  QTimer output_timer_;
  std::array<QCheckBox*, kInputCount> ticks_{};
  std::array<QLabel*, kInputCount> live_{};
  std::array<QComboBox*, kInputCount> units_{};
  QStackedWidget* mode_pages_;
  QComboBox* mode_;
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
  std::array<QSlider*, 2> out_sliders_{};
  std::array<QDoubleSpinBox*, 2> out_volts_{};
  QCheckBox* step_;
  QComboBox* step_output_;
  QSpinBox* step_value_;
  QPushButton* record_;
  QListWidget* run_list_;
  QComboBox* analysed_;
  QLabel* results_;
  QLabel* readout_;
};

}  // namespace korva::recorder
