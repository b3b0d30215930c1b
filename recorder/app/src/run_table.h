// The data table beside the graph: the samples of one run, a row each, its time
// and each signal in the unit shown, read from the run itself as the view asks
// for a row (a run of millions of samples costs nothing until it is scrolled to).
// It follows the graph's selection and the graph follows it: the rows of a range
// of the graph's x, and the range of some rows; the rows selected are copied as
// tab-separated text with its header, in the locale's decimal sign.
//
//   RunTable table(experiment);
//   table.show_run(2);                      // Run 3
//   view.select_rows(table.rows_in(0.5, 1.5));
//   QString text = table.text_of(view.selectionModel()->selection());
#pragma once

#include <QAbstractTableModel>
#include <QItemSelection>
#include <QLocale>
#include <QTableView>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "korva/recorder/experiment.h"
#include "korva/recorder/formula.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

class RunTable : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The runs of `experiment`, in the units of its set-up; none shown at first.
  explicit RunTable(const Experiment& experiment, QObject* parent = nullptr);

  // Shows run `index` of the experiment (nothing for none, or for a run not there).
  void show_run(std::optional<std::size_t> index);
  std::optional<std::size_t> run_index() const { return index_; }
  const Run* run() const;
  // The run shown took samples: its new rows come at the end.
  void grew();
  // The set-up's units or the locale changed: every value is written anew.
  void units_changed();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The column's title: "t (s)", then each signal and its unit ("v (V)"), then
  // each calculated column and its unit ("I (mA)").
  QString title(int column) const;
  // A cell's text: the time with the decimals that tell the run's samples apart,
  // a value with those that tell one count from the next, a calculated value to
  // six digits (empty where its formula is undefined).
  QString text(std::size_t row, int column) const;

  // The rows whose sample lies in [from, to] of the graph's x axis: the time, or
  // in the XY graph the value of signal `x_signal` (a run without it has none).
  QItemSelection rows_in(double from, double to, std::optional<int> x_signal = std::nullopt) const;
  // The range of the graph's x that rows span, or nothing for no row.
  std::optional<std::pair<double, double>> range_of(const QItemSelection& rows,
                                                    std::optional<int> x_signal = std::nullopt) const;
  // The rows with a cell in `selection`, in order, each once: [first, end) pieces.
  std::vector<std::pair<std::size_t, std::size_t>> pieces(const QItemSelection& selection) const;
  // The header line and the rows with a cell selected, tab-separated, each line
  // ending in a newline, the values as the table shows them.
  QString text_of(const QItemSelection& selection) const;
  // The rows with a cell selected as a run of their own (its name and signals,
  // the samples' times kept), for an export of the selection.
  Run run_of(const QItemSelection& selection) const;

 private:
  void write_values();

  const Experiment& experiment_;
  std::optional<std::size_t> index_;
  int rows_ = 0;         // the rows the view was told of
  QLocale locale_;
  int time_decimals_ = 3;
  // The text of each count 0 to 255 of each column, in its unit: a cell is looked up.
  std::vector<std::array<QString, 256>> values_;
  // The calculated columns the run has the signals of, after its own columns.
  std::vector<std::pair<CalculatedColumn, Formula>> calculated_;
};

// The table's view: whole rows selected, rows of one height (a million of them
// scroll as ten do), Ctrl+C copying the rows selected, and a menu to copy them or
// export them.
class RunTableView : public QTableView {
  Q_OBJECT

 public:
  explicit RunTableView(QWidget* parent = nullptr);

  RunTable* table() const { return qobject_cast<RunTable*>(model()); }
  // Selects `rows` and scrolls to the first of them, telling no one: the graph
  // asked for it.
  void select_rows(const QItemSelection& rows);
  // Puts the rows selected on the clipboard as text with tabs.
  void copy_rows() const;

 signals:
  // The user selected rows (not select_rows()).
  void rows_selected();
  // The user asked to export the rows selected.
  void export_asked();

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  bool selecting_ = false;  // select_rows() at work
};

}  // namespace korva::recorder
