/*
 * Keeps list rows and the experiment's runs in step, a row's number being its run's index. User
 * edits go from the list to the experiment in the itemChanged handler; refresh() goes the other
 * way. The delete button only emits remove_asked and leaves the run in place.
 */
#include "runs_panel.h"

#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "graph.h"

namespace korva::recorder {

RunsPanel::RunsPanel(Experiment& experiment, QWidget* parent)
    : QGroupBox(tr("Runs"), parent), experiment_(experiment) {
  auto* column = new QVBoxLayout(this);
  list_ = new QListWidget;
  list_->setObjectName("runs");
  list_->setMaximumHeight(140);
  column->addWidget(list_);
  auto* remove = new QPushButton(tr("&Delete run"));
  remove->setObjectName("delete_run");
  column->addWidget(remove);
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = list_->row(item);
    if (row < 0 || row >= static_cast<int>(experiment_.size())) return;
    // While this is set the window's runs_changed() skips refresh(), whose clear() would delete
    // `item` before the next statements have read it.
    const QScopedValueRollback editing(editing_, true);
    experiment_.rename(static_cast<std::size_t>(row), item->text().toStdString());
    experiment_.set_hidden(static_cast<std::size_t>(row), item->checkState() != Qt::Checked);
  });
  connect(list_, &QListWidget::currentRowChanged, this, &RunsPanel::selection_changed);
  connect(remove, &QPushButton::clicked, this, [this] {
    const int row = list_->currentRow();
    if (row >= 0) emit remove_asked(static_cast<std::size_t>(row));
  });
}

void RunsPanel::refresh() {
  // Without the blocker, setting flags, ticks and colours below would fire itemChanged and write
  // half-filled rows back to the experiment.
  const QSignalBlocker quiet(list_);
  const int current = list_->currentRow();
  // A run just added (a recording or a sweep) is the current one.
  const bool added = static_cast<int>(experiment_.size()) > list_->count();
  // The row and the count are read before this, since clear() resets both.
  list_->clear();
  for (const Run* run : experiment_.runs()) {
    auto* item = new QListWidgetItem(QString::fromStdString(run->name()), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(run->hidden() ? Qt::Unchecked : Qt::Checked);
    // The item's constructor has already appended it, so count() - 1 is its own row.
    item->setForeground(QBrush(Graph::run_color(list_->count() - 1)));
  }
  // With row 2 of three selected and one run deleted, 2 < 2 fails and row 1 is taken; an empty
  // list gives -1, no row.
  list_->setCurrentRow(!added && current >= 0 && current < list_->count() ? current : list_->count() - 1);
}

const Run* RunsPanel::selected() const {
  const auto index = selected_index();
  return index ? &experiment_[*index] : nullptr;
}

std::optional<std::size_t> RunsPanel::selected_index() const {
  const int row = list_->currentRow();
  if (row >= 0 && row < static_cast<int>(experiment_.size())) return static_cast<std::size_t>(row);
  return experiment_.empty() ? std::nullopt : std::optional<std::size_t>(experiment_.size() - 1);
}

}  // namespace korva::recorder
