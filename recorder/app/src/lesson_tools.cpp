/*
 * Lets the user enter a calculated column, and works out its values from a run. The dialog accepts
 * a column only when it has a name and its formula can be read. column_traces turns a column into
 * traces for the graph, while value_near gives a single value of a signal or column at a time or x
 * position. Both convert the counts a formula uses into the units shown before working it out, and
 * both return nothing, rather than an error, when the formula cannot be read or needs a signal the
 * run lacks.
 */
#include "lesson_tools.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "korva/recorder/quantity.h"

namespace korva::recorder {

// position() counts from 0 and the message from 1, so an error at position 0 is reported at
// character 1.
QString formula_problem(const FormulaError& error) {
  return QCoreApplication::translate("korva::recorder::ColumnDialog", "%1 (at character %2)")
      .arg(QCoreApplication::translate(FormulaError::kTextContext, error.problem().c_str()))
      .arg(error.position() + 1);
}

ColumnDialog::ColumnDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Calculated column"));
  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  name_ = new QLineEdit;
  name_->setObjectName("column_name");
  name_->setPlaceholderText(tr("e.g. I"));
  formula_ = new QLineEdit;
  formula_->setObjectName("column_formula");
  formula_->setPlaceholderText(tr("e.g. v / 1000"));
  formula_->setMaxLength(static_cast<int>(Formula::kMostLength));
  unit_ = new QLineEdit;
  unit_->setObjectName("column_unit");
  unit_->setPlaceholderText(tr("e.g. A"));
  form->addRow(tr("&Name"), name_);
  form->addRow(tr("&Formula"), formula_);
  form->addRow(tr("&Unit"), unit_);
  column->addLayout(form);
  auto* help = new QLabel(tr("Signals by their names (temp, light, r, v, ext1 to ext4, out1, out2) in the units "
                             "they are shown in, t for the time, numbers, + - * / ^, parentheses, and sqrt ln log "
                             "exp sin cos abs."));
  help->setWordWrap(true);
  column->addWidget(help);
  message_ = new QLabel;
  message_->setObjectName("column_problem");
  message_->setWordWrap(true);
  message_->setStyleSheet("color: #a00000");
  column->addWidget(message_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &ColumnDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ColumnDialog::reject);
  column->addWidget(buttons);
}

void ColumnDialog::set_column(const CalculatedColumn& c) {
  name_->setText(QString::fromStdString(c.name));
  formula_->setText(QString::fromStdString(c.formula));
  unit_->setText(QString::fromStdString(c.unit));
}

// The name and unit are trimmed but the formula is not: trimming it would shift the character
// numbers given in error messages.
CalculatedColumn ColumnDialog::column() const {
  return {name_->text().trimmed().toStdString(), formula_->text().toStdString(), unit_->text().trimmed().toStdString()};
}

// Checks that the formula can be read, not that a run has its signals, which column_traces finds
// out. An empty unit is accepted.
QString ColumnDialog::problem() const {
  const CalculatedColumn c = column();
  if (c.name.empty()) return tr("The column needs a name.");
  try {
    Formula::read(c.formula);
  } catch (const FormulaError& e) {
    return formula_problem(e);
  }
  return {};
}

void ColumnDialog::accept() {
  const QString wrong = problem();
  // Set even when there is no problem, which clears the message of an earlier try.
  message_->setText(wrong);
  if (!wrong.isEmpty()) {
    formula_->setFocus();
    return;
  }
  QDialog::accept();
}

std::vector<Graph::Trace> column_traces(const Run& run, int place, int shade, const CalculatedColumn& column,
                                        const Quantities& quantities, std::size_t most,
                                        std::optional<int> x_signal) {
  std::vector<Graph::Trace> traces;
  std::optional<Formula> formula;
  try {
    formula = Formula::read(column.formula);
  } catch (const FormulaError&) {
    return traces;
  }
  // missing_in is negative when the run has each signal the formula uses. Past this line column_of
  // can be dereferenced for them, and samples.back() has an element to return.
  if (run.empty() || formula->missing_in(run) >= 0) return traces;
  const std::optional<Column> x_column = x_signal ? run.column_of(*x_signal) : std::nullopt;
  if (x_signal && !x_column) return traces;
  const QString name = QString::fromStdString(run.name()) + ": " + QString::fromStdString(column.name) + " (" +
                       QString::fromStdString(column.unit) + ")";
  const QString axis = QString::fromStdString(column.unit);
  // Rounds up: 1000 samples with a most of 300 give (1000 + 299) / 300 = 4. The run's last sample
  // may be added on top, so there can be one more than most.
  const std::size_t step = std::max<std::size_t>(1, (run.size() + most - 1) / std::max<std::size_t>(most, 1));
  std::array<double, kSignalCount> at{};
  Graph::Trace piece{name, place, shade, axis, {}, false, true};
  // A NaN splits the trace: values 1, 2, NaN, NaN, 5 give a piece of two points and a piece of
  // one. The second NaN finds nothing to close, and only the first piece keeps the legend entry.
  const auto close_piece = [&] {
    if (piece.points.empty()) return;
    traces.push_back(piece);
    piece.points.clear();
    piece.legend = false;
  };
  std::vector<std::size_t> samples;
  for (std::size_t i = 0; i < run.size(); i += step) samples.push_back(i);
  if (samples.back() + 1 != run.size()) samples.push_back(run.size() - 1);  // the run's end drawn too
  for (const std::size_t i : samples) {
    for (const int s : formula->signal_ids()) at[s] = quantities[s].value(run.count(i, *run.column_of(s)));
    const double v = formula->value(at.data(), run.time(i));
    if (std::isnan(v)) {
      close_piece();
    } else {
      const double x = x_column ? quantities[*x_signal].value(run.count(i, *x_column)) : run.time(i);
      piece.points.push_back({x, v});
    }
  }
  close_piece();
  return traces;
}

std::optional<double> value_near(const Run& run, const std::string& signal, double at, const Quantities& quantities,
                                 const std::vector<CalculatedColumn>& columns, std::optional<int> x_signal) {
  if (run.empty()) return std::nullopt;
  // The min keeps a time past the end on the last sample. The next line prefers the earlier
  // neighbour on a tie: with samples at 1 and 2, a time of 1.5 goes to the one at 1.
  std::size_t i = std::min(run.range(at, INFINITY).first, run.size() - 1);
  if (i > 0 && std::abs(run.time(i - 1) - at) <= std::abs(run.time(i) - at)) --i;
  if (x_signal) {
    // On the XY graph: the first sample whose x is nearest (a sweep's step).
    const auto x_column = run.column_of(*x_signal);
    if (!x_column) return std::nullopt;
    const Quantity& x = quantities[static_cast<std::size_t>(*x_signal)];
    i = 0;
    // Each sample is compared, because a signal's values need not rise steadily as the times do.
    for (std::size_t k = 1; k < run.size(); ++k) {
      if (std::abs(x.value(run.count(k, *x_column)) - at) < std::abs(x.value(run.count(i, *x_column)) - at)) i = k;
    }
  }
  // Signals are looked up first, so a column named like a signal is never reached.
  if (const auto s = signal_index(signal)) {
    const auto column = run.column_of(*s);
    if (!column) return std::nullopt;
    return quantities[*s].value(run.count(i, *column));
  }
  for (const CalculatedColumn& c : columns) {
    // The first column of this name settles the answer: if it gives no value, a later one of the
    // same name is not tried.
    if (c.name != signal) continue;
    try {
      const Formula formula = Formula::read(c.formula);
      if (formula.missing_in(run) >= 0) return std::nullopt;
      std::array<double, kSignalCount> values{};
      for (const int s : formula.signal_ids()) values[s] = quantities[s].value(run.count(i, *run.column_of(s)));
      const double v = formula.value(values.data(), run.time(i));
      if (std::isnan(v)) return std::nullopt;
      return v;
    } catch (const FormulaError&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace korva::recorder
