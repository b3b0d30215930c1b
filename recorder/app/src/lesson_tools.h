// The tools of a lesson beside the analysis: a calculated column's dialog and
// traces, and the points of annotations on the graph.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <optional>
#include <vector>

#include "graph.h"
#include "korva/recorder/formula.h"
#include "korva/recorder/lesson.h"
#include "korva/recorder/run.h"
#include "korva/recorder/session.h"

namespace korva::recorder {

// A formula's refusal in the window's language: what and at which character.
QString formula_problem(const FormulaError& error);

// Asks for a calculated column: its name, its formula over the signals and its
// unit. OK is taken only with a name and a formula that reads; otherwise the
// dialog says what is wrong and where, and keeps the text to mend.
class ColumnDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ColumnDialog(QWidget* parent = nullptr);
  void set_column(const CalculatedColumn& column);
  CalculatedColumn column() const;
  // Empty when the column can be added; otherwise what is wrong, as shown.
  QString problem() const;
  const QLabel& message() const { return *message_; }
  void accept() override;

 private:
  QLineEdit* name_;
  QLineEdit* formula_;
  QLineEdit* unit_;
  QLabel* message_;
};

// The trace of a calculated column over a run, against time or (on the XY graph)
// against signal `x_signal`, at most `most` samples of it taken evenly, in pieces
// where the formula is undefined (the gaps); nothing when the formula does not
// read or the run lacks a signal it names.
std::vector<Graph::Trace> column_traces(const Run& run, int place, int shade, const CalculatedColumn& column,
                                        const Quantities& quantities, std::size_t most,
                                        std::optional<int> x_signal = std::nullopt);

// The value of a run's signal (a signal's name or a calculated column's) at the
// sample nearest time `at` (on the XY graph: nearest `at` in signal `x_signal`),
// in its shown unit; nothing when the run has none.
std::optional<double> value_near(const Run& run, const std::string& signal, double at, const Quantities& quantities,
                                 const std::vector<CalculatedColumn>& columns,
                                 std::optional<int> x_signal = std::nullopt);

}  // namespace korva::recorder
