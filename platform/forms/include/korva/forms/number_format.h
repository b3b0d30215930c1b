// Number formatting with a format string, as the lab programs write volts:
// format_number(4.98046875, "0.0### V") is "4.9805 V".
#pragma once

#include <QLocale>
#include <QString>

namespace korva::forms {

// `format` holds one number part made of the digit placeholders 0 (a digit always
// shown) and # (a digit shown only when it is not a trailing or leading zero),
// with at most one "." for the decimal point, and literal text before and after
// it. The value is rounded to as many decimals as the number part has
// placeholders after the point, halves away from zero, working on the value's
// 15-significant-digit decimal text (so 0.15625 gives 0.1563). The decimal
// separator is the locale's, the user's regional settings unless another is given.
// A minus sign is shown only for a value that does not round to zero.
QString format_number(double value, const QString& format, const QLocale& locale = QLocale::system());

}  // namespace korva::forms
