// libKorva_i2c.so for tests: the six functions the control calls, recording
// their arguments; AD_Read is left out when KORVA_FAKE_WITHOUT_AD_READ is set.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "korva/testing/fake_driver.h"

namespace {

using korva::testing::FakeDriverCall;
using korva::testing::FakeDriverState;

int g_chip = 0;  // the chip of the read in progress
int g_index = 0;

FakeDriverState& state() {
  static auto* s = static_cast<FakeDriverState*>(dlsym(RTLD_DEFAULT, "korva_fake_driver_state"));
  if (s == nullptr) {
    std::fprintf(stderr, "fake driver: the test program exports no korva_fake_driver_state\n");
    std::abort();
  }
  return *s;
}

void record(const char* name, int argc, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0,
            std::uint32_t d = 0) {
  FakeDriverState& s = state();
  if (std::strcmp(s.throw_on, name) == 0) {
    s.throw_on[0] = '\0';
    throw std::range_error("Range check error");
  }
  if (s.count >= 256) return;
  FakeDriverCall& call = s.calls[s.count++];
  std::snprintf(call.name, sizeof call.name, "%s", name);
  call.args[0] = a;
  call.args[1] = b;
  call.args[2] = c;
  call.args[3] = d;
  call.argc = argc;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) std::uint32_t KORVA_Check(std::uint32_t port, std::uint32_t chip) {
  record("KORVA_Check", 2, port, chip);
  return state().ack[chip & 1];
}

__attribute__((visibility("default"))) void KORVA_Write(std::uint32_t port, std::uint32_t chip, std::uint32_t data) {
  record("KORVA_Write", 3, port, chip, data);
}

#ifndef KORVA_FAKE_WITHOUT_AD_READ
__attribute__((visibility("default"))) std::uint8_t AD_Read(std::uint32_t port, std::uint32_t chip) {
  record("AD_Read", 2, port, chip);
  g_chip = chip & 1;
  g_index = 0;
  return state().bytes[g_chip][0];
}
#endif

__attribute__((visibility("default"))) std::uint8_t AD_Next(std::uint32_t port, std::uint32_t chip) {
  record("AD_Next", 2, port, chip);
  return state().bytes[g_chip][++g_index % 5];
}

__attribute__((visibility("default"))) std::uint8_t AD_Last(std::uint32_t port, std::uint32_t chip) {
  record("AD_Last", 2, port, chip);
  return state().bytes[g_chip][++g_index % 5];
}

__attribute__((visibility("default"))) std::uint32_t DA_Write(std::uint32_t port, std::uint32_t chip,
                                                              std::uint32_t control, std::uint32_t value) {
  record("DA_Write", 4, port, chip, control, value);
  return 1;
}

}  // extern "C"
