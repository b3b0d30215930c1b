#include "korva/labs/log_file.h"

#include "korva/automation/runtime_error.h"
#include "korva/forms/text_file.h"
#include "korva/labs/tell_error.h"

namespace korva::labs {

bool save_log(const QString& program, const QString& path, const QString& text) {
  try {
    forms::write_text_file(path, text);
    return true;
  } catch (const automation::RuntimeError& e) {
    tell_error(program, e,
               QStringLiteral("The log was not saved to \"%1\". It is still in the window: "
                              "choose a folder that exists and a file you may write, then "
                              "save again.")
                   .arg(path));
    return false;
  }
}

}  // namespace korva::labs
