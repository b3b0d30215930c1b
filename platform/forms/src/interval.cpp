#include "korva/forms/interval.h"

#include <cmath>
#include <limits>

#include "korva/automation/number_reader.h"
#include "korva/automation/runtime_error.h"

namespace korva::forms {

int interval_ms(const QString& text) {
  const double seconds = automation::read_lenient_number(text.toStdString());
  // rint rounds in the current rounding mode, which is to nearest, halves to even.
  const double ms = std::rint(seconds * 1000.0);
  constexpr double kMin = std::numeric_limits<int>::min();
  constexpr double kMax = std::numeric_limits<int>::max();
  if (!std::isfinite(ms) || ms < kMin || ms > kMax)
    throw automation::RuntimeError(automation::err::Overflow);
  return static_cast<int>(ms);
}

}  // namespace korva::forms
