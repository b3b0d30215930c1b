// Numbers as people read them: as many digits as the value's magnitude and its
// precision call for, in the window's locale (a decimal comma in German), never
// the raw digits of a double ("0.00772505", "10.0000").
#pragma once

#include <QLocale>
#include <QString>

namespace korva::recorder {

// `value` with `digits` significant digits, trailing zeros dropped ("10", "0.0077",
// "-3.5"), its whole digits all kept ("123456", not "123500"), in fixed notation
// from 1e-4 to below 1e7 and as a power of ten beyond ("1.2e-05", "2.5e+09", in
// German "2,5E+09"); never "-0". Not a number or infinite as the
// locale writes it.
QString significant(double value, int digits, const QLocale& locale);

// The decimals that tell apart values `step` apart (a column of volts read from
// counts, 0.0195 V apart: 2), 0 for a step of 1 or more; at most 9.
int decimals_for(double step);

// `value` with `decimals` decimals, kept even when zero, so that a column lines up;
// never "-0.00".
QString fixed(double value, int decimals, const QLocale& locale);

// `value` rounded to at most `decimals` decimals, the zeros at their end dropped,
// never a power of ten ("10", "0.5", "0.0003", "10000000"): a field's text.
QString plain(double value, int decimals, const QLocale& locale);

}  // namespace korva::recorder
