// Decimal text to double in the C locale, whatever the process locale says.
#pragma once

#include <string>

namespace korva::automation::detail {

// `text` is a complete decimal number ("-12.5e3"); too large reads as +/-HUGE_VAL,
// too small as 0.
double c_locale_strtod(const std::string& text);

}  // namespace korva::automation::detail
