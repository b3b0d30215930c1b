/*
 * Presents one run of an experiment as a table of time, signals and calculated columns, and ties
 * its selected rows to ranges on the graph. The run is remembered by index; showing another run,
 * new samples or a change of units each rebuild the stored texts and formulas, which the cells are
 * then read from. Selections pass through pieces(), which makes them ordered spans of rows for
 * copying, measuring or building a smaller run. The view adds copying, a menu and a signal for
 * selections that were not set through select_rows().
 */
#include "run_table.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>
#include <climits>
#include <cmath>

#include "display.h"
#include "korva/recorder/numbers.h"
#include "korva/recorder/quantity.h"

namespace korva::recorder {

namespace {

// The decimals that tell the count `count` from its neighbours in `quantity`'s
// unit (ohms grow faster at each count: their decimals are the count's own).
int decimals_at(const Quantity& quantity, int count) {
  // Count 255 has no neighbour above it, so it is compared with 254.
  const int other = count < 255 ? count + 1 : count - 1;
  return decimals_for(quantity.value(other) - quantity.value(count));
}

}  // namespace

RunTable::RunTable(const Experiment& experiment, QObject* parent)
    : QAbstractTableModel(parent), experiment_(experiment), locale_(shown()) {}

// Looks the run up afresh at each call and gives null when no run is chosen or the index is past
// the experiment's end. Callers test for null instead of keeping the pointer.
const Run* RunTable::run() const {
  return index_ && *index_ < experiment_.size() ? &experiment_[*index_] : nullptr;
}

void RunTable::show_run(std::optional<std::size_t> index) {
  beginResetModel();
  index_ = index && *index < experiment_.size() ? index : std::nullopt;
  const Run* shown = run();
  // Qt counts rows in an int, so a longer run is cut at INT_MAX rows.
  rows_ = shown ? static_cast<int>(std::min<std::size_t>(shown->size(), INT_MAX)) : 0;
  // Done inside the reset because columnCount() depends on the calculated columns found here.
  write_values();
  endResetModel();
}

void RunTable::grew() {
  const Run* shown = run();
  const int now = shown ? static_cast<int>(std::min<std::size_t>(shown->size(), INT_MAX)) : 0;
  // Handles growth only: a run that is no longer than the rows shown changes nothing, not even the
  // stored texts.
  if (now <= rows_) return;
  const int decimals = time_decimals_;
  // Qt takes the last new row inclusively: from 100 rows to 150, the rows announced are 100 to
  // 149.
  beginInsertRows({}, rows_, now - 1);
  rows_ = now;
  write_values();
  endInsertRows();
  // The first samples of a run tell its pace: the times so far are written anew.
  if (time_decimals_ != decimals) emit dataChanged(index(0, 0), index(rows_ - 1, 0));
}

void RunTable::units_changed() {
  // The number format is read again along with the units, since the stored texts are written with
  // both.
  locale_ = shown();
  write_values();
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Rebuilds what the cells are drawn from: the formulas that apply to this run, the decimals of the
// time and a text for every count of each signal. With no run they are left empty.
void RunTable::write_values() {
  values_.clear();
  calculated_.clear();
  const Run* shown = run();
  if (shown == nullptr) return;
  for (const CalculatedColumn& c : experiment_.analyses().columns) {
    try {
      Formula formula = Formula::read(c.formula);
      // A negative answer means that no signal is missing. A column whose formula names a signal
      // the run lacks is left out altogether, and text() relies on this when it looks up a
      // formula's signals without checking.
      if (formula.missing_in(*shown) < 0) calculated_.emplace_back(c, std::move(formula));
    } catch (const FormulaError&) {
      // A column whose formula does not read has no cells.
    }
  }
  // The time with the decimals of the run's mean interval (0.1 s at 10 a second).
  time_decimals_ = shown->size() > 1
                       ? decimals_for((shown->time(shown->size() - 1) - shown->time(0)) / static_cast<double>(shown->size() - 1))
                       : 3;
  // One table of 256 texts per signal, in the order of the run's columns. A cell is then found by
  // its count and needs no formatting, however long the run is.
  for (const int signal : shown->signal_ids()) {
    const Quantity& quantity = shown_as(experiment_.setup(), signal);
    auto& texts = values_.emplace_back();
    for (int count = 0; count < 256; ++count) texts[static_cast<std::size_t>(count)] = fixed(quantity.value(count), decimals_at(quantity, count), locale_);
  }
}

// A valid parent is a cell, and cells have no children in a flat table, so it reports no rows.
int RunTable::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RunTable::columnCount(const QModelIndex& parent) const {
  const Run* shown = run();
  return parent.isValid() || shown == nullptr
             ? 0
             : 1 + static_cast<int>(shown->signal_ids().size() + calculated_.size());
}

QString RunTable::title(int column) const {
  const Run* shown = run();
  if (shown == nullptr || column < 0 || column >= columnCount()) return {};
  // The window's own words for the time axis, in its context.
  if (column == 0) return QCoreApplication::translate("korva::recorder::RecorderWindow", "time (s)");
  const std::size_t own = shown->signal_ids().size();
  // Column 0 is the time, then come the run's own signals, then the calculated columns. With 3
  // signals, columns 1 to 3 are signals and column 4 is calculated column 0, as (4 - 1) - 3 = 0.
  if (static_cast<std::size_t>(column - 1) >= own) {
    const CalculatedColumn& c = calculated_[static_cast<std::size_t>(column - 1) - own].first;
    return QString::fromStdString(c.name) + " (" + QString::fromStdString(c.unit) + ")";
  }
  const int signal = shown->signal_ids()[static_cast<std::size_t>(column - 1)];
  return signal_text(signal) + " (" + unit_text(shown_as(experiment_.setup(), signal)) + ")";
}

QString RunTable::text(std::size_t row, int column) const {
  const Run* shown = run();
  if (shown == nullptr || row >= shown->size() || column < 0 || column >= columnCount()) return {};
  if (column == 0) return fixed(shown->time(row), time_decimals_, locale_);
  const std::size_t own = shown->signal_ids().size();
  if (static_cast<std::size_t>(column - 1) >= own) {
    const Formula& formula = calculated_[static_cast<std::size_t>(column - 1) - own].second;
    // Indexed by signal number, not by column. The formula's own signals are filled in, in their
    // shown units, and the rest stay 0.
    std::array<double, kSignalCount> at{};
    for (const int s : formula.signal_ids()) {
      at[static_cast<std::size_t>(s)] = shown_as(experiment_.setup(), s).value(shown->count(row, *shown->column_of(s)));
    }
    const double value = formula.value(at.data(), shown->time(row));
    // An undefined result gives an empty cell, not the text of a NaN.
    return std::isnan(value) ? QString() : locale_.toString(value, 'g', 6);
  }
  // The stored count is a byte, so it cannot fall outside the 256 texts.
  return values_[static_cast<std::size_t>(column - 1)][shown->count(row, Column(static_cast<std::size_t>(column - 1)))];
}

QVariant RunTable::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  return text(static_cast<std::size_t>(index.row()), index.column());
}

QVariant RunTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return title(section);
  return section + 1;
}

// Finds the rows whose time, or whose value of `x_signal`, lies between the two ends, which may
// come in either order. A run without that signal gives an empty selection.
QItemSelection RunTable::rows_in(double from, double to, std::optional<int> x_signal) const {
  QItemSelection rows;
  const Run* shown = run();
  if (shown == nullptr || rows_ == 0) return rows;
  if (from > to) std::swap(from, to);
  const int last_column = columnCount() - 1;
  const auto add = [&](std::size_t first, std::size_t end) {
    // Spans here are half-open while Qt's include their last row, hence end - 1; an empty span is
    // skipped.
    if (first < end) rows.select(index(static_cast<int>(first), 0), index(static_cast<int>(end - 1), last_column));
  };
  const std::size_t n = static_cast<std::size_t>(rows_);
  if (!x_signal) {
    const auto [first, end] = shown->range(from, to);
    // The run may already hold samples that grew() has not announced, so both ends are held to the
    // rows the table has.
    add(std::min(first, n), std::min(end, n));
    return rows;
  }
  const auto column = shown->column_of(*x_signal);
  if (!column) return rows;
  // A sweep goes up and may come back: the rows within the range are pieces.
  const Quantity& quantity = shown_as(experiment_.setup(), *x_signal);
  constexpr std::size_t kOut = static_cast<std::size_t>(-1);
  std::size_t start = kOut;  // the first row of the piece the rows are in
  for (std::size_t row = 0; row < n; ++row) {
    const double x = quantity.value(shown->count(row, *column));
    const bool in = x >= from && x <= to;
    if (in && start == kOut) start = row;
    // Leaving the range closes a piece. With x going 1, 2, 3, 4, 3, 2, 1 and a range of 2 to 3,
    // rows 1 to 2 and rows 4 to 5 are added separately.
    if (!in && start != kOut) add(start, row), start = kOut;
  }
  // A piece still open at the last row has met no row outside the range to close it.
  if (start != kOut) add(start, n);
  return rows;
}

// Turns a selection into half-open spans of rows, sorted and without overlap, so that no row is
// handled twice and rows keep the run's order whatever order they were picked in.
std::vector<std::pair<std::size_t, std::size_t>> RunTable::pieces(const QItemSelection& selection) const {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (const QItemSelectionRange& range : selection) {
    // Skips ranges of another model and invalid ones, whose top row is negative.
    if (range.model() != this || range.top() < 0) continue;
    const int bottom = std::min(range.bottom(), rows_ - 1);
    if (bottom >= range.top()) found.emplace_back(range.top(), static_cast<std::size_t>(bottom) + 1);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::pair<std::size_t, std::size_t>> merged;
  for (const auto& piece : found) {
    // Sorting first makes it enough to compare with the last span. Touching spans join too: rows 5
    // to 7, 0 to 2 and 3 to 4 become {0,3}, {3,5}, {5,8} and then the single span {0,8}.
    if (!merged.empty() && piece.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, piece.second);
    } else {
      merged.push_back(piece);
    }
  }
  return merged;
}

std::optional<std::pair<double, double>> RunTable::range_of(const QItemSelection& rows, std::optional<int> x_signal) const {
  const Run* shown = run();
  const auto found = pieces(rows);
  if (shown == nullptr || found.empty()) return std::nullopt;
  // Runs from the first selected row to the last, so gaps between pieces are covered by the range
  // as well.
  if (!x_signal) return std::pair{shown->time(found.front().first), shown->time(found.back().second - 1)};
  const auto column = shown->column_of(*x_signal);
  if (!column) return std::nullopt;
  const Quantity& quantity = shown_as(experiment_.setup(), *x_signal);
  // Starting from the opposite extremes lets the first row set both; there is at least one row, as
  // an empty selection has returned above.
  std::uint8_t low = 255, high = 0;
  for (const auto& [first, end] : found) {
    for (std::size_t row = first; row < end; ++row) {
      low = std::min(low, shown->count(row, *column));
      high = std::max(high, shown->count(row, *column));
    }
  }
  const double a = quantity.value(low), b = quantity.value(high);
  // A quantity may fall as its count rises, so the two ends are put in order after conversion.
  // Converting just the extreme counts relies on the quantity rising or falling throughout.
  return std::pair{std::min(a, b), std::max(a, b)};
}

// Gives tab-separated lines, the titles first, that a spreadsheet can take. Rows are copied whole,
// with the same texts the cells show, whichever columns the selection covers.
QString RunTable::text_of(const QItemSelection& selection) const {
  const auto found = pieces(selection);
  if (found.empty()) return {};
  const int columns = columnCount();
  QString out;
  for (int c = 0; c < columns; ++c) out += (c ? "\t" : "") + title(c);
  out += '\n';
  for (const auto& [first, end] : found) {
    for (std::size_t row = first; row < end; ++row) {
      for (int c = 0; c < columns; ++c) {
        if (c) out += '\t';
        out += text(row, c);
      }
      out += '\n';
    }
  }
  return out;
}

// Copies the selected rows into a run with the same name and signals. Samples keep their original
// times, so a gap between pieces stays a jump in time. Calculated columns are not part of it, as a
// run holds counts; an empty selection gives a run without samples.
Run RunTable::run_of(const QItemSelection& selection) const {
  const Run* shown = run();
  if (shown == nullptr) return Run("", {});
  Run part(shown->name(), shown->signal_ids());
  std::vector<std::uint8_t> counts(shown->signal_ids().size());
  for (const auto& [first, end] : pieces(selection)) {
    for (std::size_t row = first; row < end; ++row) {
      for (std::size_t c = 0; c < counts.size(); ++c) counts[c] = shown->count(row, Column(c));
      part.append(shown->time(row), counts);
    }
  }
  return part;
}

RunTableView::RunTableView(QWidget* parent) : QTableView(parent) {
  setObjectName("table");
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setWordWrap(false);
  // Every row one height: the view works out where a row lies, never measuring
  // the rows of a long run.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  // Each column as wide as its title and the rows in view (only those are measured).
  horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  horizontalHeader()->setStretchLastSection(true);
}

void RunTableView::select_rows(const QItemSelection& rows) {
  if (selectionModel() == nullptr) return;
  // The flag is up while select() calls selectionChanged(), so a selection made from code is not
  // reported through rows_selected() as if the user had made it.
  selecting_ = true;
  selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  selecting_ = false;
  if (!rows.isEmpty()) scrollTo(rows.first().topLeft(), QAbstractItemView::PositionAtTop);
}

void RunTableView::copy_rows() const {
  const RunTable* shown = table();
  if (shown == nullptr || selectionModel() == nullptr) return;
  const QString text = shown->text_of(selectionModel()->selection());
  // With nothing selected the clipboard keeps what it had.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

bool RunTableView::event(QEvent* event) {
  // Ctrl+C in the table copies its rows, before any shortcut of the window's.
  if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    // Accepting the override makes Qt deliver the keys as an ordinary key press, which
    // keyPressEvent() then handles.
    event->accept();
    return true;
  }
  return QTableView::event(event);
}

void RunTableView::changeEvent(QEvent* event) {
  // The rows' one height follows the font (the projector's larger one).
  if (event->type() == QEvent::FontChange) verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  QTableView::changeEvent(event);
}

void RunTableView::keyPressEvent(QKeyEvent* event) {
  // Taken before the base class, whose own copy would put just the current cell on the clipboard.
  if (event->matches(QKeySequence::Copy)) {
    copy_rows();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void RunTableView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  const bool any = selectionModel() != nullptr && selectionModel()->hasSelection();
  QAction* copy = menu.addAction(tr("&Copy the selected rows"), this, &RunTableView::copy_rows);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(any);
  menu.addAction(tr("&Export the selected rows..."), this, &RunTableView::export_asked)->setEnabled(any);
  menu.exec(event->globalPos());
}

void RunTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QTableView::selectionChanged(selected, deselected);
  if (!selecting_) emit rows_selected();
}

}  // namespace korva::recorder
