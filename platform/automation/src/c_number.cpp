#include "c_number.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "text_util.h"

namespace korva::automation::detail {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// `text` is a complete decimal number as strtod writes it ("-12.5e3").
double c_locale_strtod(const std::string& text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text.c_str(), nullptr, c_locale);
}

NumberScan scan_radix(std::string_view text, int base) {
  double value = 0;
  std::size_t i = 2;  // after "&H" or "&O"
  for (; i < text.size(); ++i) {
    const int d = digit_value(text[i]);
    if (d >= base) break;
    value = value * base + d;
  }
  if (i == 2) return {};
  return {value, i, base};
}

}  // namespace

NumberScan scan_number(std::string_view text) {
  if (text.size() >= 2 && text[0] == '&') {
    const char kind = lower_ascii(text[1]);
    if (kind == 'h') return scan_radix(text, 16);
    if (kind == 'o') return scan_radix(text, 8);
    return {};
  }

  // Sign, digits, point, fraction and exponent, normalised for strtod ('e').
  std::string norm;
  std::size_t i = 0;
  if (i < text.size() && is_sign(text[i])) norm += text[i++];
  bool digits = false;
  while (i < text.size() && is_digit(text[i])) norm += text[i++], digits = true;
  if (i < text.size() && text[i] == '.') {
    norm += text[i++];
    while (i < text.size() && is_digit(text[i])) norm += text[i++], digits = true;
  }
  if (!digits) return {};
  if (i < text.size() && is_exponent(text[i])) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && is_sign(text[j])) exponent += text[j++];
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) exponent += text[j++];
      norm += exponent;
      i = j;
    }
  }
  return {c_locale_strtod(norm), i, 10};
}

}  // namespace korva::automation::detail
