#include "korva/labs/tell_error.h"

#include "korva/forms/message_box.h"

namespace korva::labs {

void tell_error(const QString& program, const automation::RuntimeError& error,
                const QString& what_now) {
  const QString description = QString::fromStdString(error.description());
  forms::message_box(forms::runtime_error_text(error.number(), description) + "\n\n" + what_now,
                     forms::box::OkOnly | forms::box::Exclamation, program);
}

}  // namespace korva::labs
