// The bus driver, bound lazily: the library is loaded by file name at the first
// call that needs it, each function looked up by name at its own first call and
// remembered for every instance. A failure is not remembered: the next call
// tries again. The library is never unloaded.
#pragma once

#include <cstdint>

#include "korva/korva_i2c.h"

namespace korva::control {

// The driver's eighteen exports, in the order of its export table.
enum class DriverFunction : int {
  KORVA_Version, AD_Last, AD_Next, AD_Read, DA_Next, DA_Write, KORVA_Read, KORVA_Write, KORVA_Check,
  SLAVE_ACK, I2C_Stop, I2C_Start, I2C_WriteByte, I2C_ReadByte, I2C_MACK, I2C_ACK, Inp32, Out32,
};
inline constexpr int kDriverFunctionCount = 18;

// "libKorva_i2c.so": found through this library's RUNPATH (its own folder first).
inline constexpr const char* kDriverLibrary = "libKorva_i2c.so";

// The address of `f`, binding it (and loading the library) if this is its first
// use. Raises RuntimeError 53 naming the library when it cannot be loaded, 453
// naming the function when the library lacks it.
void* bind(DriverFunction f);

// Typed calls of the six functions the control uses; each argument in its own
// 32-bit slot, the port address sign-extended from the control's 16-bit field.
namespace driver {
inline std::uint32_t port_slot(std::int16_t port) { return static_cast<std::uint32_t>(std::int32_t{port}); }

inline std::uint32_t korva_check(std::int16_t port, std::uint8_t chip) {
  return reinterpret_cast<decltype(&::KORVA_Check)>(bind(DriverFunction::KORVA_Check))(port_slot(port), chip);
}
inline void korva_write(std::int16_t port, std::uint8_t chip, std::uint8_t data) {
  reinterpret_cast<decltype(&::KORVA_Write)>(bind(DriverFunction::KORVA_Write))(port_slot(port), chip, data);
}
inline std::uint8_t ad_read(std::int16_t port, std::uint8_t chip) {
  return reinterpret_cast<decltype(&::AD_Read)>(bind(DriverFunction::AD_Read))(port_slot(port), chip);
}
inline std::uint8_t ad_next(std::int16_t port, std::uint8_t chip) {
  return reinterpret_cast<decltype(&::AD_Next)>(bind(DriverFunction::AD_Next))(port_slot(port), chip);
}
inline std::uint8_t ad_last(std::int16_t port, std::uint8_t chip) {
  return reinterpret_cast<decltype(&::AD_Last)>(bind(DriverFunction::AD_Last))(port_slot(port), chip);
}
inline void da_write(std::int16_t port, std::uint8_t chip, std::uint8_t control, std::uint8_t value) {
  reinterpret_cast<decltype(&::DA_Write)>(bind(DriverFunction::DA_Write))(port_slot(port), chip, control, value);
}
}  // namespace driver

}  // namespace korva::control
