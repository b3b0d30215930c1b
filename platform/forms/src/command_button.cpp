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

CommandButton::CommandButton(Container& container, const CommandButtonSpec& spec)
    : button_(new Button(spec.caption)) {
  Form::place(container, button_, spec.name, spec.place, spec.tab);
  QObject::connect(button_, &QPushButton::clicked, button_, [this] { click_(); });
}

}  // namespace korva::forms
