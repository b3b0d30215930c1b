// Numbers written as text in the C form (a point before the fraction), whatever the
// process locale says: the one scan behind both the strict coercion of a text and
// the lenient number reader.
#pragma once

#include <cstddef>
#include <string_view>

namespace korva::automation::detail {

// What scan_number found at the start of a text.
struct NumberScan {
  // The number read: 0 when none was; too large reads as +/-HUGE_VAL, too small as 0.
  double value = 0;
  // How many characters of the text the number takes; 0 when the text does not
  // start with a number.
  std::size_t length = 0;
  // 16 or 8 for the digits after "&H" or "&O", 10 for a decimal number.
  int base = 10;
};

// Reads the longest number at the start of `text`; a blank is part of no number:
// - "&H" or "&h" and at least one hexadecimal digit, "&O" or "&o" and at least one
//   octal digit, read as an unsigned value ("&H378" and "&O1570" are 888);
// - otherwise an optional sign, decimal digits with an optional point and fraction
//   (at least one digit in all), and an exponent introduced by E or D in either
//   case, which belongs to the number only when a digit follows it, after an
//   optional sign ("8.88D2" is 888; of "1e+x" only "1" is the number).
// Whether the rest of the text may follow is the caller's rule: coercion wants the
// whole text, the lenient reader takes what is there.
NumberScan scan_number(std::string_view text);

}  // namespace korva::automation::detail
