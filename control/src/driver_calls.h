// The six driver functions the board control calls, bound through the driver
// binding (korva/driver_binding.h); the driver's other exports are never bound.
#pragma once

#include <cstdint>

#include "korva/driver_binding.h"

namespace korva::control::driver {

using korva::binding::DriverFunction;
using korva::binding::Operation;

inline constinit DriverFunction<decltype(::KORVA_Check)> KORVA_Check{"KORVA_Check"};
inline constinit DriverFunction<decltype(::KORVA_Write)> KORVA_Write{"KORVA_Write"};
inline constinit DriverFunction<decltype(::AD_Read)> AD_Read{"AD_Read"};
inline constinit DriverFunction<decltype(::AD_Next)> AD_Next{"AD_Next"};
inline constinit DriverFunction<decltype(::AD_Last)> AD_Last{"AD_Last"};
inline constinit DriverFunction<decltype(::DA_Write)> DA_Write{"DA_Write"};

// The port address in its 32-bit argument slot, sign-extended from the
// control's 16-bit field.
inline std::uint32_t port_slot(std::int16_t port) { return static_cast<std::uint32_t>(std::int32_t{port}); }

}  // namespace korva::control::driver
