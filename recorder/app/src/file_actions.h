// The window's File menu and what it does: sessions opened and saved (a save on
// a thread of its own), exports of a run, of every run and of the graph, copies
// to the clipboard, the runs a killed recorder left taken back, the question
// whether to save at closing, and Quit.
#pragma once

#include <QMainWindow>
#include <QObject>
#include <QString>
#include <functional>
#include <thread>

#include "graph.h"
#include "korva/recorder/experiment.h"

namespace korva::recorder {

class FileActions : public QObject {
  Q_OBJECT

 public:
  // What the actions need of the window.
  struct Hooks {
    std::function<const Run*()> shown_run;    // the run a table exports
    std::function<void()> read_setup;         // the widgets' set-up into the experiment
    std::function<bool()> recording;          // the experiment's last run still grows
    std::function<bool()> unattended;         // a command line records and ends: no one to ask
    std::function<void(const QString&)> tell;  // an error for the user
  };

  // The File menu added to `window`'s menu bar.
  FileActions(QMainWindow& window, Experiment& experiment, Graph& graph, Hooks hooks);
  ~FileActions() override;
  Q_DISABLE_COPY_MOVE(FileActions)

  // Opens a session file (a regular file of at most kSessionMostBytes), or says
  // why not and keeps what is shown; opened() follows when it opens.
  bool open(const QString& path);
  // Saves the runs and the set-up to a session file on a thread of its own (the
  // window stays live); saved() follows.
  void save(const QString& path);
  bool saving() const { return saver_.joinable(); }
  // A CSV table with a decimal point, or for a spreadsheet that writes 2,5.
  enum class Table { DecimalPoint, DecimalComma };
  // Exports the shown run (CSV, as `table` says) or every run (.xlsx), or the
  // graph (.png, .svg, described with the runs' starts), by the file's
  // extension. Raises std::runtime_error or the save's RuntimeError.
  void export_to(const QString& path, Table table = Table::DecimalPoint);
  // Offers the runs that a recorder which ended unsaved left in its journals.
  void take_back_abandoned_runs();
  // At closing, what the user answers to saving the runs: Close (nothing to
  // save, or the runs forgotten), Stay (cancelled), or Saving (a save began: the
  // window closes once it is saved, and saved() follows).
  enum class Closing { Close, Stay, Saving };
  Closing ask_to_save();

 signals:
  void opened();
  // A save ended: `error` is empty when the file is written.
  void saved(const QString& error);

 private:
  void written(const QString& path, const QString& error, const Experiment::Snapshot& snapshot);
  QString ask_where_to_save();
  QString ask_where_to_export(const QString& filter, const QString& extension);
  QString starts() const;

  QMainWindow& window_;
  Experiment& experiment_;
  Graph& graph_;
  Hooks hooks_;
  std::thread saver_;  // a save in progress
};

}  // namespace korva::recorder
