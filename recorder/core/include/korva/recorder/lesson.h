// What a lesson adds to an experiment's runs, kept with them in a session:
// calculated columns and annotations.
#pragma once

#include <cstddef>
#include <string>

namespace korva::recorder {

// A column computed from a run's signals, e.g. a current from a voltage and a
// resistance: name "I", formula "v / 1000", unit "A". The formula reads the
// signals by their names in the units they are shown in; it is evaluated on every
// run that has the signals it names.
struct CalculatedColumn {
  std::string name;
  std::string formula;
  std::string unit;
  friend bool operator==(const CalculatedColumn&, const CalculatedColumn&) = default;
};

// A note pinned to a point of a trace: run `run` (its index in the experiment),
// at time `at` in seconds (on an XY graph the x value), on the trace of `signal`
// (a signal's name, "light", or a calculated column's), saying `text`.
struct Annotation {
  std::size_t run = 0;
  double at = 0;
  std::string signal;
  std::string text;
  friend bool operator==(const Annotation&, const Annotation&) = default;
};

}  // namespace korva::recorder
