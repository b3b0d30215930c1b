// A timer interval typed in seconds, as the lab programs' interval boxes take it.
#pragma once

#include <QString>

namespace korva::forms {

// The interval in milliseconds for the seconds typed in `text`: the text's leading
// number (the lenient number reader: "2.5" is 2.5, "1,5" is 1, "10 s" is 10,
// "&H10" is 16, "abc" is 0), times 1000, rounded to the nearest whole millisecond
// with halves to the even neighbour (0.0625 s is 62 ms, 0.1875 s is 188 ms). A
// product that is not finite or lies outside the 32-bit signed range raises
// Overflow (run-time error 6). Negative results are returned as they are: the
// timer is the one to refuse them.
int interval_ms(const QString& text);

}  // namespace korva::forms
