// What the binding's stand-in driver counted: its bounds, and the calls made
// outside an operation of the calling thread.
#pragma once

struct StandInCounts {
  int begins;
  int ends;
  int outside;
};

extern "C" StandInCounts korva_stand_in_counts(void);
