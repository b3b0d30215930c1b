// The recorder's inputs and the units a reading is shown in.
//
// A reading is always kept as the converter's count (0 to 255); a unit only turns it
// into a number to show, fit or export. Counts and volts are the board's own (51.2
// counts per volt); a calibration is a straight line through two points a class
// measured (count 40 is 20 °C, count 90 is 60 °C); the resistance input is shown in
// ohms by the board's divider rule, as ohm_reader computes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korva/board/facts.h"
#include "korva/capture/capture.h"

namespace korva::recorder {

// What the recorder records: the eight inputs in channel order (signal 0 is
// "temp"), then the two outputs, whose values a sweep sets; named as the capture
// library names them.
inline constexpr int kInputCount = capture::kInputCount;  // signals 0 to 7
inline constexpr int kSignalCount = kInputCount + 2;      // then out1 and out2
inline constexpr int kResistanceInput = 2;                // "r"

std::string_view signal_name(int signal);
// The index of the signal named `name` (0 to 9), or nothing.
std::optional<int> signal_index(std::string_view name);

inline constexpr double kCountsPerVolt = korva::board::kCountsPerVolt;
inline double volts(int count) { return count / kCountsPerVolt; }

// The resistance below a 1000 ohm resistor fed from 5 V that gives the voltage of
// `count`: R = x * 1000 / (5 - x) with x the count in volts.
double ohms(int count);

// A two-point linear calibration: the value at `count_a` is `value_a`, at `count_b`
// `value_b`, and a straight line between and beyond.
struct Calibration {
  std::string name;  // what is measured, e.g. "Temperature"
  std::string unit;  // its unit, e.g. "°C"
  double count_a = 0, value_a = 0;
  double count_b = 255, value_b = 255;

  // Empty when the calibration can be used; otherwise what is wrong with it, in a
  // sentence a student understands (two points at one count, a number that is not
  // finite, no unit, a line whose values at counts 0 to 255 are not all finite).
  // The sentence is English; its translations are found under kTextContext
  // (QCoreApplication::translate(kTextContext, problem)).
  std::string problem() const;
  static constexpr const char* kTextContext = "korva::recorder::Calibration";
  double value(double count) const;
};

enum class Unit { Counts, Volts, Ohms, Calibrated };

// How one input is shown: a unit, and the calibration when the unit is Calibrated.
struct Quantity {
  Unit unit = Unit::Counts;
  Calibration calibration;

  static Quantity of(Unit unit) { return Quantity{unit, {}}; }
  static Quantity calibrated(Calibration calibration) { return Quantity{Unit::Calibrated, std::move(calibration)}; }

  double value(int count) const;
  // The unit's symbol: "counts", "V", "Ohm" or the calibration's unit.
  std::string symbol() const;
};

}  // namespace korva::recorder
