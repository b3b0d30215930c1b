#include "korva/recorder/quantity.h"

#include <QtGlobal>
#include <cmath>

namespace korva::recorder {

std::string_view signal_name(int signal) {
  return signal < kInputCount ? capture::input_name(signal) : capture::output_name(signal - kInputCount);
}

std::optional<int> signal_index(std::string_view name) {
  if (const auto input = capture::input_from_name(name)) return *input;
  if (const auto output = capture::output_from_name(name)) return kInputCount + *output;
  return std::nullopt;
}

double ohms(int count) {
  const double x = volts(count);
  return (x * 1000.0) / (5.0 - x);
}

// The sentences stay English here (a session file's refusal quotes them); the
// window shows them through the translations, in the context marked below.
std::string Calibration::problem() const {
  for (const double number : {count_a, value_a, count_b, value_b}) {
    if (!std::isfinite(number)) {
      return QT_TRANSLATE_NOOP("korva::recorder::Calibration",
                               "Every count and value of a calibration must be a number.");
    }
  }
  if (count_a == count_b) {
    return QT_TRANSLATE_NOOP("korva::recorder::Calibration",
                             "The two points of a calibration need two different counts.");
  }
  if (unit.empty()) return QT_TRANSLATE_NOOP("korva::recorder::Calibration", "A calibration needs a unit.");
  // Points far apart in value (-1e308 and 1e308) give a line whose values overflow:
  // every count a converter can give must come out as a number.
  for (int count = 0; count <= 255; ++count) {
    if (!std::isfinite(value(count))) {
      return QT_TRANSLATE_NOOP("korva::recorder::Calibration",
                               "A calibration's values from count 0 to 255 must be numbers: these points give "
                               "values too large.");
    }
  }
  return {};
}

double Calibration::value(double count) const {
  return value_a + (count - count_a) * (value_b - value_a) / (count_b - count_a);
}

double Quantity::value(int count) const {
  switch (unit) {
    case Unit::Counts: return count;
    case Unit::Volts: return volts(count);
    case Unit::Ohms: return ohms(count);
    case Unit::Calibrated: return calibration.value(count);
  }
  return count;
}

std::string Quantity::symbol() const {
  switch (unit) {
    case Unit::Counts: return "counts";
    case Unit::Volts: return "V";
    case Unit::Ohms: return "Ohm";
    case Unit::Calibrated: return calibration.unit;
  }
  return {};
}

}  // namespace korva::recorder
