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
  const QSignalBlocker quiet(list_);
  const int current = list_->currentRow();
  list_->clear();
  for (const Run* run : experiment_.runs()) {
    auto* item = new QListWidgetItem(QString::fromStdString(run->name()), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(run->hidden() ? Qt::Unchecked : Qt::Checked);
    item->setForeground(QBrush(Graph::run_color(list_->count() - 1)));
  }
  list_->setCurrentRow(current >= 0 && current < list_->count() ? current : list_->count() - 1);
}

const Run* RunsPanel::selected() const {
  const int row = list_->currentRow();
  if (row >= 0 && row < static_cast<int>(experiment_.size())) return &experiment_[static_cast<std::size_t>(row)];
  return experiment_.empty() ? nullptr : &experiment_.last();
}

}  // namespace korva::recorder
