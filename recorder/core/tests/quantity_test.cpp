#include "korva/recorder/quantity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korva::recorder {
namespace {

TEST(Quantity, EachUnitTurnsACountIntoItsValue) {
  const Quantity celsius = Quantity::calibrated({.name = "Temperature", .unit = "°C", .count_a = 40, .value_a = 20,
                                   .count_b = 90, .value_b = 60});
  struct Row {
    Quantity quantity;
    int count;
    double value;
  };
  const Row rows[] = {
      {Quantity::of(Unit::Counts), 200, 200},
      {Quantity::of(Unit::Volts), 128, 2.5},
      {Quantity::of(Unit::Volts), 255, 4.98046875},
      {Quantity::of(Unit::Ohms), 128, 1000},  // the divider's midpoint: as ohm_reader lists it
      {Quantity::of(Unit::Ohms), 0, 0},
      {celsius, 40, 20},
      {celsius, 90, 60},
      {celsius, 65, 40},
      {celsius, 140, 100},  // beyond the points, on the same line
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.quantity.symbol() + " at " + std::to_string(row.count));
    EXPECT_NEAR(row.quantity.value(row.count), row.value, 1e-9);
  }
  EXPECT_EQ(celsius.symbol(), "°C");
}

TEST(Quantity, ACalibrationThatCannotBeUsedSaysWhy) {
  struct Row {
    Calibration calibration;
    const char* problem;
  };
  const Row rows[] = {
      {{.name = "", .unit = "°C", .count_a = 40, .value_a = 20, .count_b = 40, .value_b = 60}, "two different counts"},
      {{.name = "", .unit = "°C", .count_a = 40, .value_a = NAN, .count_b = 90, .value_b = 60}, "must be a number"},
      {{.name = "", .unit = "", .count_a = 40, .value_a = 20, .count_b = 90, .value_b = 60}, "needs a unit"},
      // Finite points whose line overflows: 2e308 between them is no number.
      {{.name = "", .unit = "K", .count_a = 0, .value_a = -1e308, .count_b = 255, .value_b = 1e308}, "too large"},
      {{.name = "", .unit = "K", .count_a = 0, .value_a = 0, .count_b = 1e-300, .value_b = 1e10}, "too large"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.problem);
    EXPECT_NE(row.calibration.problem().find(row.problem), std::string::npos) << row.calibration.problem();
  }
  EXPECT_EQ((Calibration{.name = "", .unit = "lx", .count_a = 0, .value_a = 0, .count_b = 255, .value_b = 1000}.problem()), "");
}

TEST(Quantity, InputsAreFoundByTheirShortNames) {
  EXPECT_EQ(signal_index("temp"), 0);
  EXPECT_EQ(signal_index("r"), kResistanceInput);
  EXPECT_EQ(signal_index("ext4"), 7);
  EXPECT_EQ(signal_index("Light"), std::nullopt);
}

}  // namespace
}  // namespace korva::recorder
