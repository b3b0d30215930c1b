#include "korva/automation/number_reader.h"

#include <string>

#include "c_number.h"

namespace korva::automation {

namespace {

bool ignored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

double read_lenient_number(std::string_view text) {
  // Blanks count nowhere, so drop them first and read what is left; whatever
  // follows the number is ignored, and no number reads 0.
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (!ignored(c)) s += c;
  return detail::scan_number(s).value;
}

}  // namespace korva::automation
