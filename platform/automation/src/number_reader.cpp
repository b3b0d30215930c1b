#include "korva/automation/number_reader.h"

#include <string>

#include "c_number.h"
#include "text_util.h"

namespace korva::automation {

namespace {

bool ignored(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

double read_radix(std::string_view digits, int base) {
  double value = 0;
  for (char c : digits) {
    const int d = detail::digit_value(c);
    if (d >= base) break;
    value = value * base + d;
  }
  return value;
}

}  // namespace

double read_lenient_number(std::string_view text) {
  // Blanks count nowhere, so drop them first and read what is left.
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (!ignored(c)) s += c;

  if (s.size() >= 2 && s[0] == '&') {
    if (s[1] == 'H' || s[1] == 'h') return read_radix(std::string_view(s).substr(2), 16);
    if (s[1] == 'O' || s[1] == 'o') return read_radix(std::string_view(s).substr(2), 8);
    return 0;
  }

  // Sign, digits, point, fraction, exponent, normalised for strtod.
  std::string norm;
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool digits = false;
  while (i < s.size() && is_digit(s[i])) norm += s[i++], digits = true;
  if (i < s.size() && s[i] == '.') {
    norm += s[i++];
    while (i < s.size() && is_digit(s[i])) norm += s[i++], digits = true;
  }
  if (!digits) return 0;
  if (i + 1 < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (s[j] == '+' || s[j] == '-') exponent += s[j++];
    if (j < s.size() && is_digit(s[j])) {
      while (j < s.size() && is_digit(s[j])) exponent += s[j++];
      norm += exponent;
    }
  }
  const double value = detail::c_locale_strtod(norm);
  return negative ? -value : value;
}

}  // namespace korva::automation
