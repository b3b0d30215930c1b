#include "korva/labs/tell_error.h"

#include "korva/forms/message_box.h"

namespace korva::labs {

void tell_error(const QString& program, const automation::RuntimeError& error,
                const QString& what_now) {
  forms::message_box(QStringLiteral("Run-time error '%1':\n\n%2\n\n%3")
                         .arg(error.number())
                         .arg(QString::fromStdString(error.description()), what_now),
                     forms::box::OkOnly | forms::box::Exclamation, program);
}

}  // namespace korva::labs
