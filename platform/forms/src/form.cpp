#include "korva/forms/form.h"

#include <QLabel>
#include <QShowEvent>
#include <algorithm>

#include "korva/forms/look.h"

namespace korva::forms {

Form::Form(const FormSpec& design) {
  setWindowTitle(design.caption);
  // The controls inherit the font the geometry was drawn for.
  setFont(form_font());
  // The client area is the widget itself: the window manager adds the frame around it.
  resize(twips_to_pixels_x(design.width), twips_to_pixels_y(design.height));
}

void Form::place(Container& container, QWidget* widget, const QString& name,
                 const Place& place, int tab_index) {
  widget->setParent(container.client());
  widget->setObjectName(name);
  widget->setGeometry(to_pixels(place));
  auto& order = container.form().tab_order_;
  order.emplace_back(tab_index, widget);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

namespace {
bool takes_tab_focus(const QWidget* widget) {
  return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}
}  // namespace

void Form::apply_tab_order() {
  QWidget* previous = nullptr;
  for (const auto& [index, widget] : tab_order_) {
    if (!takes_tab_focus(widget)) continue;
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  // A label's access key moves the focus to the next control in tab order.
  for (auto it = tab_order_.begin(); it != tab_order_.end(); ++it) {
    auto* label = qobject_cast<QLabel*>(it->second);
    if (!label || !label->text().contains(u'&')) continue;
    auto next = std::find_if(it + 1, tab_order_.end(),
                             [](const auto& entry) { return takes_tab_focus(entry.second); });
    if (next != tab_order_.end()) label->setBuddy(next->second);
  }
  auto first = std::find_if(tab_order_.begin(), tab_order_.end(), [](const auto& entry) {
    return takes_tab_focus(entry.second) && entry.second->isEnabled();
  });
  if (first != tab_order_.end()) first->second->setFocus(Qt::OtherFocusReason);
}

void Form::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_once_) return;
  shown_once_ = true;
  apply_tab_order();
}

}  // namespace korva::forms
