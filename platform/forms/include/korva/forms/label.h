// Label: a caption the user cannot change, aligned in its place, optionally sized
// to fit its caption.
#pragma once

#include <QLabel>
#include <QString>

#include "korva/forms/form.h"

namespace korva::forms {

enum class Alignment { Left = 0, Right = 1, Center = 2 };

struct LabelSpec {
  QString name;
  QString caption;
  Place place;
  int tab = 0;
  Alignment alignment = Alignment::Left;
  bool auto_size = false;
};

// A label that sizes itself takes the width and height of its caption, keeping the
// edge its alignment names in place: the left edge of a left-aligned label, the right
// edge of a right-aligned one, the middle of a centred one; the top stays.
class Label {
 public:
  Label(Container& container, const LabelSpec& design);
  Q_DISABLE_COPY_MOVE(Label)

  QString caption() const { return label_->text(); }
  void set_caption(const QString& caption);

  QLabel* widget() const { return label_; }

 private:
  void fit();

  QLabel* label_;
  Alignment alignment_;
  bool auto_size_;
};

}  // namespace korva::forms
