// The window of a lab program: a form that holds one board control, Korva1, on a
// site whose message boxes are the toolkit's.
#pragma once

#include <QString>

#include "korva/automation/control_site.h"
#include "korva/forms/form.h"
#include "korva/labs/korva.h"

namespace korva::labs {

// The control site of a lab window. The control is not shown at run time, so its
// size is only remembered.
class FormSite : public automation::ControlSite {
 public:
  void set_width(int twips) override { extent_.width = twips; }
  void set_height(int twips) override { extent_.height = twips; }
  automation::Extent extent() const override { return extent_; }
  int message_box(std::string_view text, int style, std::string_view caption) override;
  bool user_mode() const override { return true; }

 private:
  automation::Extent extent_;
};

// Base of every program's Form1: the form and its Korva1, created together with
// it and destroyed with it. `program` is the program's name, its title.
class LabForm : public forms::Form {
 public:
  LabForm(const char* program, const forms::FormSpec& design);

  const QString& program() const { return program_; }

 private:
  QString program_;
  FormSite site_;  // outlives Korva1

 public:
  Korva Korva1;
};

}  // namespace korva::labs
