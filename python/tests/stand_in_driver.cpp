// libKorva_i2c.so stand-ins for the module's tests, built from this one file:
// - "throwing": the six functions the control calls, each raising the range
//   check a real driver raises for a bad port or chip, so that a test can see a
//   C++ exception come up through the driver's C interface into Python;
// - "bare" (KORVA_STAND_IN_BARE): a library with none of them (entry point
//   not found).
#include <cstdint>
#include <stdexcept>

#ifndef KORVA_STAND_IN_BARE
namespace {
[[noreturn]] void range_check() { throw std::range_error("Range check error"); }
}  // namespace

extern "C" {
std::uint32_t KORVA_Check(std::uint32_t, std::uint32_t) { range_check(); }
void KORVA_Write(std::uint32_t, std::uint32_t, std::uint32_t) { range_check(); }
std::uint8_t AD_Read(std::uint32_t, std::uint32_t) { range_check(); }
std::uint8_t AD_Next(std::uint32_t, std::uint32_t) { range_check(); }
std::uint8_t AD_Last(std::uint32_t, std::uint32_t) { range_check(); }
std::uint32_t DA_Write(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { range_check(); }
}
#else
extern "C" int korva_stand_in_bare = 1;
#endif
