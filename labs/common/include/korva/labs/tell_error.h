// How a lab program tells a run-time error it recovers from (a save that failed, an
// interval the timer refused, a drive that is not ready), instead of ending through
// the unhandled-error box.
#pragma once

#include <QString>

#include "korva/automation/runtime_error.h"

namespace korva::labs {

// Shows "Run-time error 'N':", the description, then `what_now` (what happened
// because of it and what to do), with an exclamation icon and OK only, titled with
// the program's name.
void tell_error(const QString& program, const automation::RuntimeError& error,
                const QString& what_now);

}  // namespace korva::labs
