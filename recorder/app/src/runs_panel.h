// The window's runs: a list of the experiment's runs, each in its colour, named
// and renamed in place, ticked to be drawn, and deleted; the run selected is the
// one analysed and exported.
#pragma once

#include <QGroupBox>
#include <QListWidget>
#include <cstddef>
#include <optional>

#include "korva/recorder/experiment.h"

namespace korva::recorder {

class RunsPanel : public QGroupBox {
  Q_OBJECT

 public:
  explicit RunsPanel(Experiment& experiment, QWidget* parent = nullptr);

  // The list filled anew from the experiment: a run added is selected, the newest;
  // otherwise the selected row is kept where it can be (the last run if not).
  void refresh();
  // The user is editing an item: the list shows the change already, and is not
  // to be filled anew under the item being edited.
  bool editing() const { return editing_; }
  // The selected run, or the last when none is; null when there is none.
  const Run* selected() const;
  // Its place in the experiment.
  std::optional<std::size_t> selected_index() const;

 signals:
  // The user asked to delete the run at `index`.
  void remove_asked(std::size_t index);
  // Another run was selected.
  void selection_changed();

 private:
  Experiment& experiment_;
  bool editing_ = false;  // the user is editing the list
  QListWidget* list_;
};

}  // namespace korva::recorder
