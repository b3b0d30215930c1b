// Frame: a captioned border that holds other controls; their places are relative to
// the frame's top-left corner.
#pragma once

#include <QGroupBox>
#include <QString>

#include "korva/forms/form.h"

namespace korva::forms {

struct FrameSpec {
  QString name;
  QString caption;
  Place place;
  int tab = 0;
};

class Frame : public Container {
 public:
  Frame(Container& container, const FrameSpec& design);
  Q_DISABLE_COPY_MOVE(Frame)

  QWidget* client() override { return box_; }
  Form& form() override { return form_; }

  QString caption() const { return box_->title(); }
  QGroupBox* widget() const { return box_; }

 private:
  QGroupBox* box_;
  Form& form_;
};

}  // namespace korva::forms
