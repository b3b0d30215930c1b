#include "korva/labs/log_file.h"

#include "korva/automation/runtime_error.h"
#include "korva/forms/text_file.h"
#include "korva/labs/tell_error.h"

namespace korva::labs {

bool save_log(const QString& program, const QString& path, const QString& text, SavePlace place) {
  try {
    forms::write_text_file(path, text);
    return true;
  } catch (const automation::RuntimeError& e) {
    const QString what_now =
        place == SavePlace::Fixed
            ? QStringLiteral("The log was not saved to \"%1\". It is still in the window. This program "
                             "always saves to DataLog.txt in your home folder: make sure that file can be "
                             "written there (not a folder, not read-only, with room on the disk), then "
                             "save again.")
            : QStringLiteral("The log was not saved to \"%1\". It is still in the window: choose a folder "
                             "that exists and a file you may write, then save again.");
    tell_error(program, e, what_now.arg(path));
    return false;
  }
}

}  // namespace korva::labs
