// The lenient number reader: how typed text becomes a number wherever the system
// accepts loosely typed input (the port address of the board control, the lab
// programs' interval boxes). One implementation, used by all of them.
#pragma once

#include <string_view>

namespace korva::automation {

// Reads a number from the start of `text`, leniently:
// - blanks, tabs and line feeds are ignored wherever they stand (" 8 8 8 " reads
//   888); any other character, a carriage return too, ends the number ("8\r88"
//   reads 8);
// - "&H" or "&h" introduces hexadecimal digits, "&O" or "&o" octal digits
//   ("&H378" and "&O1570" read 888); the digits are read as an unsigned value;
// - otherwise: an optional sign, decimal digits with an optional point and
//   fraction, and an optional exponent introduced by E or D in either case
//   ("8.88e2" and "8.88D2" read 888);
// - reading stops at the first character that cannot continue the number
//   ("12abc" reads 12, "1e" reads 1);
// - a text with no number reads 0 ("", "abc", "-", "&H").
// A number too large for a double reads as +/-infinity; nothing raises an error.
double read_lenient_number(std::string_view text);

}  // namespace korva::automation
