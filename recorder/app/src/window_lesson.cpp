// The recorder window's lesson tools: undo of a run's deletion or renaming, point
// markers, calculated columns and annotations, and the point picked on the graph
// for a slope or a note.
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "display.h"
#include "window.h"

namespace korva::recorder {

// Changes to calculated columns and annotations take a copy of the experiment's analyses, alter
// it, hand it back through set_analyses and ask for a redraw; column changes also reload the data
// table. For drawing, add_column_traces turns the held columns into traces and place_notes pins
// the held annotations to the runs drawn. A click on the graph comes back through point_picked,
// where pick_ decides between a slope and a note and trace_origins_ tells which run and signal
// were hit. That list must therefore keep the order of the graph's traces.
void RecorderWindow::build_lesson_menus(QMenu* edit, QMenu* view) {
  undo_ = edit->addAction(tr("&Undo"));
  undo_->setObjectName("undo");
  undo_->setShortcut(QKeySequence::Undo);
  connect(undo_, &QAction::triggered, this, &RecorderWindow::undo);
  refresh_undo();

  QAction* markers = view->addAction(tr("Point &markers"));
  markers->setObjectName("markers");
  markers->setCheckable(true);
  connect(markers, &QAction::toggled, this, &RecorderWindow::set_markers);

  QMenu* lesson = menuBar()->addMenu(tr("&Analysis"));
  QAction* column = lesson->addAction(tr("&Calculated column..."));
  column->setObjectName("calculated_column");
  connect(column, &QAction::triggered, this, [this] { ask_for_column(); });
  QAction* note = lesson->addAction(tr("&Annotate a point"));
  note->setObjectName("annotate");
  connect(note, &QAction::triggered, this, &RecorderWindow::annotate_next_click);
  lesson->addSeparator();
  // The columns and notes held now, listed each time the menus open.
  QMenu* columns = lesson->addMenu(tr("&Remove calculated column"));
  columns->setObjectName("remove_column");
  QMenu* notes = lesson->addMenu(tr("Remove a&nnotation"));
  notes->setObjectName("remove_annotation");
  // Held by the connections below after this method has returned, so the two menu pointers are
  // captured by value.
  const auto list = [this, columns, notes] {
    columns->clear();
    for (const CalculatedColumn& c : experiment_.analyses().columns) {
      // The action keeps its own copy of the name: the reference `c` points into a list that
      // set_analyses may replace before the action is triggered.
      const std::string name = c.name;
      QAction* remove = columns->addAction(QString::fromStdString(c.name));
      connect(remove, &QAction::triggered, this, [this, name] { remove_column(name); });
    }
    columns->setEnabled(!columns->isEmpty());
    notes->clear();
    const auto& annotations = experiment_.analyses().annotations;
    for (std::size_t i = 0; i < annotations.size(); ++i) {
      const Annotation& a = annotations[i];
      // An annotation whose run index is past the runs held is still listed, with an empty run
      // name, so it can be removed.
      const QString run = a.run < experiment_.size() ? QString::fromStdString(experiment_[a.run].name()) : QString();
      QAction* remove = notes->addAction(tr("%1 (%2, %3)").arg(QString::fromStdString(a.text), run,
                                                                QString::fromStdString(a.signal)));
      // The action holds a position, not the note itself. It fits the list as it stood when the
      // menu opened; each opening builds the actions anew.
      connect(remove, &QAction::triggered, this, [this, i] { remove_annotation(i); });
    }
    notes->setEnabled(!notes->isEmpty());
  };
  // The parent menu has to refill both submenus: one disabled for being empty cannot be opened, so
  // its own aboutToShow would never enable it again.
  connect(lesson, &QMenu::aboutToShow, this, list);
  connect(columns, &QMenu::aboutToShow, this, list);
  connect(notes, &QMenu::aboutToShow, this, list);
}

void RecorderWindow::remove_column(const std::string& name) {
  Analyses analyses = experiment_.analyses();
  const auto before = analyses.columns.size();
  std::erase_if(analyses.columns, [&](const CalculatedColumn& c) { return c.name == name; });
  // An unknown name ends here, before the experiment, the table or the status bar is touched.
  if (analyses.columns.size() == before) return;
  // A note pinned to the column's trace has nothing left to point at.
  std::erase_if(analyses.annotations, [&](const Annotation& a) { return a.signal == name; });
  experiment_.set_analyses(std::move(analyses));
  // Showing the same run again makes the table take up the changed columns; the selection is then
  // matched to the graph's range once more.
  table_->show_run(table_->run_index());
  select_table_rows();
  redraw_soon();
  statusBar()->showMessage(tr("Removed the column %1").arg(QString::fromStdString(name)));
}

void RecorderWindow::remove_annotation(std::size_t index) {
  Analyses analyses = experiment_.analyses();
  // An index that no longer fits is ignored. Removing note 1 of 0, 1, 2 turns the old note 2 into
  // note 1, so an index kept from before a removal may name another note or none.
  if (index >= analyses.annotations.size()) return;
  analyses.annotations.erase(analyses.annotations.begin() + static_cast<std::ptrdiff_t>(index));
  experiment_.set_analyses(std::move(analyses));
  redraw_soon();
}

void RecorderWindow::refresh_undo() {
  // The action is null until build_lesson_menus has made it.
  if (undo_ == nullptr) return;
  const auto next = experiment_.next_undo();
  // The same two conditions under which undo() does nothing: no step to take back, or a recording
  // in progress.
  undo_->setEnabled(next.has_value() && !recording());
  if (!next) {
    undo_->setText(tr("&Undo"));
  } else if (next->kind == Experiment::Undoable::Kind::Remove) {
    undo_->setText(tr("&Undo deleting \u201c%1\u201d").arg(QString::fromStdString(next->name)));
  } else {
    undo_->setText(tr("&Undo renaming \u201c%1\u201d").arg(QString::fromStdString(next->name)));
  }
}

void RecorderWindow::undo() {
  // Checked here as well as on the action, since undo() is public and can be called without the
  // menu.
  if (recording() || !experiment_.next_undo()) return;
  if (const auto index = experiment_.undo()) {
    // The fits of a run given back are drawn again with it.
    analysis_->show_fits(experiment_.analyses().fits, experiment_.runs());
    statusBar()->showMessage(tr("Given back: %1").arg(QString::fromStdString(experiment_.run(*index).name())));
  }
  // Needed whether or not a run came back: the next step may be of another kind or name, or there
  // may be none left.
  refresh_undo();
}

void RecorderWindow::set_markers(bool on) {
  graph_->set_markers(on);
  redraw_soon();
}

// Returns while the dialog is still open. The dialog deletes itself on closing, so the pointer
// must not be used after that.
ColumnDialog* RecorderWindow::ask_for_column() {
  auto* dialog = new ColumnDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] { add_column(dialog->column()); });
  dialog->open();
  return dialog;
}

QString RecorderWindow::add_column(const CalculatedColumn& column) {
  if (column.name.empty()) return tr("The column needs a name.");
  try {
    // Called only for the exception it raises on a formula it cannot read; the column keeps the
    // formula as text.
    Formula::read(column.formula);
  } catch (const FormulaError& e) {
    return formula_problem(e);
  }
  Analyses analyses = experiment_.analyses();
  // A column of a name already held is replaced: its formula mended.
  const auto same = std::find_if(analyses.columns.begin(), analyses.columns.end(),
                                 [&](const CalculatedColumn& c) { return c.name == column.name; });
  // Replacing in place keeps the column's position, and with it its shade in add_column_traces:
  // mending b in a, b, c leaves b second.
  if (same != analyses.columns.end()) *same = column;
  else analyses.columns.push_back(column);
  experiment_.set_analyses(std::move(analyses));
  // The data table shows the column too.
  table_->show_run(table_->run_index());
  select_table_rows();
  redraw_soon();
  return {};
}

void RecorderWindow::annotate_next_click() {
  pick_ = Pick::Note;
  graph_->pick_next_click();
  statusBar()->showMessage(tr("Click the point to annotate on the graph."));
}

void RecorderWindow::point_picked(QPointF position) {
  // The pick is cleared before anything else, so a click that hits no trace uses it up too and the
  // tool has to be chosen again.
  const Pick pick = std::exchange(pick_, Pick::Nothing);
  const auto near = graph_->nearest(position);
  if (!near) return;
  if (pick == Pick::Slope) {
    analysis_->slope_at(near->x);
    return;
  }
  // A fit's trace has run -1 and takes no note; the check also keeps the cast to std::size_t below
  // from turning -1 into a huge index.
  if (pick != Pick::Note || near->index >= trace_origins_.size() || trace_origins_[near->index].run < 0) return;
  // Copied, because trace_origins_ can change while the dialog is open.
  const TraceOrigin origin = trace_origins_[near->index];
  auto* dialog = new QInputDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName("annotation");
  dialog->setWindowTitle(tr("Annotation"));
  dialog->setLabelText(tr("The note at %1 = %2:").arg(mode_->mode() == Mode::Xy ? tr("x") : tr("t"),
                                                     graph_->x_reading(near->x)));
  const double at = near->x;
  connect(dialog, &QInputDialog::textValueSelected, this, [this, origin, at](const QString& text) {
    // A blank text adds no note; any other text is kept as typed, its outer spaces included.
    if (text.trimmed().isEmpty()) return;
    add_annotation({static_cast<std::size_t>(origin.run), at, origin.signal, text.toStdString()});
  });
  dialog->open();
}

void RecorderWindow::add_annotation(Annotation annotation) {
  if (annotation.run >= experiment_.size()) return;
  Analyses analyses = experiment_.analyses();
  analyses.annotations.push_back(std::move(annotation));
  experiment_.set_analyses(std::move(analyses));
  redraw_soon();
}

// Indexed by signal number, so callers can look a unit up directly with the number signal_index
// gives.
Quantities RecorderWindow::shown_quantities() const {
  Quantities quantities{};
  for (int s = 0; s < kSignalCount; ++s) quantities[static_cast<std::size_t>(s)] = shown_as(experiment_.setup(), s);
  return quantities;
}

void RecorderWindow::add_column_traces(std::vector<Graph::Trace>& traces, const Run& run, int place, int shade,
                                       std::optional<int> x_signal) {
  const Quantities quantities = shown_quantities();
  for (const CalculatedColumn& column : experiment_.analyses().columns) {
    for (Graph::Trace& trace : column_traces(run, place, shade, column, quantities, 4 * graph_->columns(), x_signal)) {
      traces.push_back(std::move(trace));
      // Pushed together with the trace, so that trace i has origin i. A column drawn as several
      // traces gets the same origin for each.
      trace_origins_.push_back({place, column.name});
    }
    // Advances once a column, however many traces it gave: from shade 2, two columns use 2 and 3.
    ++shade;
  }
}

void RecorderWindow::place_notes(const std::vector<std::size_t>& drawn, bool xy) {
  std::vector<Graph::Note> notes;
  const Quantities quantities = shown_quantities();
  const auto& columns = experiment_.analyses().columns;
  for (const Annotation& a : experiment_.analyses().annotations) {
    if (a.run >= experiment_.size() || std::find(drawn.begin(), drawn.end(), a.run) == drawn.end()) continue;
    const Run& run = experiment_[a.run];
    const auto value =
        value_near(run, a.signal, a.at, quantities, columns, xy ? std::optional<int>(mode_->x_signal()) : std::nullopt);
    // A note without a value to sit at is left out of this drawing only; the experiment still
    // holds it.
    if (!value) continue;
    // The axis of the signal's unit, or of the column's.
    QString unit;
    // A name that is no signal's is looked up among the calculated columns, which carry their unit
    // as text.
    if (const auto s = signal_index(a.signal)) {
      // The XY graph's y trace is read against the axis its title names.
      unit = xy && *s == mode_->y_signal() ? signal_text(*s) + " (" + unit_text(quantities[static_cast<std::size_t>(*s)]) + ")"
                                           : unit_text(quantities[static_cast<std::size_t>(*s)]);
    } else {
      for (const CalculatedColumn& c : columns) {
        if (c.name == a.signal) unit = QString::fromStdString(c.unit);
      }
    }
    notes.push_back({a.at, *value, graph_->axis_for(unit), QString::fromStdString(a.text)});
  }
  // Also called with an empty list, when no note belongs to the runs drawn.
  graph_->set_notes(std::move(notes));
}

}  // namespace korva::recorder
