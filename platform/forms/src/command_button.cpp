#include "korva/forms/command_button.h"

#include <QKeyEvent>

namespace korva::forms {

namespace {
// A push button that Enter clicks too while it has the focus, as Space does.
class Button : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};
}  // namespace

CommandButton::CommandButton(Container& container, const CommandButtonSpec& design)
    : button_(new Button(design.caption)) {
  Form::place(container, button_, design.name, design.place, design.tab);
  QObject::connect(button_, &QPushButton::clicked, button_, [this] { click_(); });
}

}  // namespace korva::forms
