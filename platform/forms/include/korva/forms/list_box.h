// List box: a column of text items the program adds to; unsorted.
#pragma once

#include <QListWidget>
#include <QString>

#include "korva/forms/form.h"

namespace korva::forms {

struct ListBoxSpec {
  QString name;
  Place place;
  int tab = 0;
};

// Items keep the order in which they are added. Adding does not scroll: an item
// added below the visible rows waits there until the user scrolls.
class ListBox {
 public:
  ListBox(Container& container, const ListBoxSpec& design);
  Q_DISABLE_COPY_MOVE(ListBox)

  void add_item(const QString& item);
  int list_count() const { return list_->count(); }
  QString list(int index) const;  // empty for an index with no item

  QListWidget* widget() const { return list_; }

 private:
  QListWidget* list_;
};

}  // namespace korva::forms
