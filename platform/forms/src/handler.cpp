#include "korva/forms/handler.h"

#include <QString>
#include <exception>
#include <new>

#include "korva/automation/runtime_error.h"
#include "korva/forms/message_box.h"

namespace korva::forms {

namespace {
// Errors that are not run-time errors of the platform (a library's own exception)
// show under the number of an internal error, with the exception's own text.
constexpr int kInternalError = 51;
}  // namespace

void run_handler(const std::function<void()>& handler) {
  if (program_ending()) return;
  try {
    handler();
  } catch (const automation::RuntimeError& e) {
    unhandled_error(e.number(), QString::fromStdString(e.description()));
  } catch (const std::bad_alloc&) {
    unhandled_error(automation::err::OutOfMemory,
                    QString::fromUtf8(automation::standard_description(automation::err::OutOfMemory)));
  } catch (const std::exception& e) {
    unhandled_error(kInternalError, QString::fromUtf8(e.what()));
  }
}

}  // namespace korva::forms
