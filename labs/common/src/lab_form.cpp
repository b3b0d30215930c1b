#include "korva/labs/lab_form.h"

#include "korva/forms/message_box.h"

namespace korva::labs {

int FormSite::message_box(std::string_view text, int style, std::string_view caption) {
  // The site's styles and answers are the toolkit's own numbers.
  return forms::message_box(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                            style,
                            QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

LabForm::LabForm(const char* program, const forms::FormSpec& design)
    : forms::Form(design), program_(QString::fromUtf8(program)), Korva1(site_) {}

}  // namespace korva::labs
