// A stand-in for libKorva_i2c.so that records every call. The test program
// defines the state (exported from the executable); the fake library finds it
// by name when it is called.
#pragma once

#include <cstdint>

namespace korva::testing {

struct FakeDriverCall {
  char name[16];
  std::uint32_t args[4];
  int argc;
};

struct FakeDriverState {
  FakeDriverCall calls[256];
  int count;
  std::uint32_t ack[2];            // what KORVA_Check answers for chip 0 and 1
  std::uint8_t bytes[2][5];        // the five bytes a read of chip 0 / 1 delivers
  char throw_on[16];               // the next call of this name throws "Range check error"
};

}  // namespace korva::testing

extern "C" korva::testing::FakeDriverState korva_fake_driver_state;
