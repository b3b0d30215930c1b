#include "korva/forms/list_box.h"

namespace korva::forms {

ListBox::ListBox(Container& container, const ListBoxSpec& design) : list_(new QListWidget) {
  list_->setSortingEnabled(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  Form::place(container, list_, design.name, design.place, design.tab);
}

void ListBox::add_item(const QString& item) { list_->addItem(item); }

QString ListBox::list(int index) const {
  const QListWidgetItem* item = list_->item(index);
  return item ? item->text() : QString();
}

}  // namespace korva::forms
