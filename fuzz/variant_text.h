// Variants written as text in fuzz inputs and seeds: a kind letter, ':', then the
// value. "S: 12 " is the String " 12 ", "D:2.5" the Double 2.5, "Y:300" the Byte
// 44 (numbers wrap into the kind's range, so every text gives some value).
//   E Empty   N Null   B Boolean (anything but "" and "0" is true)
//   Y Byte    I Integer   L Long   F Single   D Double   S String
// Anything else is a String of the whole text.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korva/automation/variant.h"

namespace korva::fuzz {

inline automation::Variant variant_from_text(std::string_view text) {
  using automation::Variant;
  if (text.size() < 2 || text[1] != ':') return Variant(text);
  const std::string value(text.substr(2));
  const auto whole = [&] { return std::strtoll(value.c_str(), nullptr, 0); };
  switch (text[0]) {
    case 'E': return Variant();
    case 'N': return Variant::null();
    case 'B': return Variant(!value.empty() && value != "0");
    case 'Y': return Variant(static_cast<std::uint8_t>(whole()));
    case 'I': return Variant(static_cast<std::int16_t>(whole()));
    case 'L': return Variant(static_cast<std::int32_t>(whole()));
    case 'F': return Variant(std::strtof(value.c_str(), nullptr));
    case 'D': return Variant(std::strtod(value.c_str(), nullptr));
    case 'S': return Variant(value);
    default: return Variant(text);
  }
}

}  // namespace korva::fuzz
