// Command button: a caption whose "&" marks the access key, and a Click event.
#pragma once

#include <QPushButton>
#include <QString>
#include <functional>

#include "korva/forms/form.h"
#include "korva/forms/handler.h"

namespace korva::forms {

struct CommandButtonSpec {
  QString name;
  QString caption;
  Place place;
  int tab = 0;
};

// Clicked by the mouse, by Space or Enter while it has the focus, or by its access key.
class CommandButton {
 public:
  CommandButton(Container& container, const CommandButtonSpec& design);
  Q_DISABLE_COPY_MOVE(CommandButton)

  QString caption() const { return button_->text(); }
  void set_caption(const QString& caption) { button_->setText(caption); }

  void on_click(std::function<void()> handler) { click_.set(std::move(handler)); }

  QPushButton* widget() const { return button_; }

 private:
  QPushButton* button_;
  Handler click_;
};

}  // namespace korva::forms
