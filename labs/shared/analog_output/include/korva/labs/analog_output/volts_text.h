// The volts text of the two analog output panels (analog_slider, analog_switch):
// at least one digit before the decimal separator, one to four after it, rounded
// half away from zero, then " V": 0 gives "0.0 V", 8 gives "0.1563 V", 255 gives
// "4.9805 V".
#pragma once

#include <QString>

#include "korva/forms/number_format.h"

namespace korva::labs {

inline QString volts_text(double volts) { return forms::format_number(volts, QStringLiteral("0.0### V")); }

}  // namespace korva::labs
