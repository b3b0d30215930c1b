#include "c_number.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace korva::automation::detail {

double c_locale_strtod(const std::string& text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace korva::automation::detail
