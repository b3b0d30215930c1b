// The form: one top-level window with its caption, a client area sized in twips,
// the ordinary resizable frame and the windowing system's default position. Controls
// are placed on it (or on a Frame on it) in twips and join its tab order.
#pragma once

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "korva/forms/twips.h"

namespace korva::forms {

class Form;

// What holds controls: the form itself or a Frame on it.
//
// A control is made once, in its place on the form, and stays there: each control
// class deletes copy and move (Q_DISABLE_COPY_MOVE), because its widget's signals
// call back into the control object that connected them, and a copy or a moved-from
// object would leave Qt calling one that is gone.
class Container {
 public:
  // The widget that controls are placed on; places are relative to it.
  virtual QWidget* client() = 0;
  // The form whose tab order the controls join.
  virtual Form& form() = 0;

 protected:
  ~Container() = default;
};

struct FormSpec {
  QString caption;
  int width = 0;   // client area, twips
  int height = 0;  // client area, twips
};

// A program's window. A program's form class derives from Form and holds its
// controls as members, declared in the order of its control table.
//
// The tab order follows the controls' tab indexes; when the form first shows, the
// focusable control with the lowest tab index takes the focus. A label whose caption
// has an access key ("&") hands the focus to the control after it in tab order.

class Form : public QWidget, public Container {
 public:
  explicit Form(const FormSpec& design);

  QWidget* client() override { return this; }
  Form& form() override { return *this; }

  // Puts `widget` on `container` at `place`, names it, and gives it `tab_index` in
  // the form's tab order. Called by each control as it is made.
  static void place(Container& container, QWidget* widget, const QString& name,
                    const Place& place, int tab_index);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void apply_tab_order();

  std::vector<std::pair<int, QWidget*>> tab_order_;
  bool shown_once_ = false;
};

}  // namespace korva::forms
