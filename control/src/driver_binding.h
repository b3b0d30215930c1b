// The bus driver, bound lazily: the library is loaded by file name at the first
// call that needs it, each function looked up by name at its own first call and
// remembered for every instance. A failure is not remembered: the next call
// tries again. The library is never unloaded.
#pragma once

#include <cstdint>
#include <system_error>

#include "korva/bus_operation.h"
#include "korva/korva_i2c.h"

namespace korva::control {

// "libKorva_i2c.so": found through this library's RUNPATH (its own folder first).
inline constexpr const char* kDriverLibrary = "libKorva_i2c.so";

// The address of the driver function `name`, loading the library if this is the
// first lookup. Raises RuntimeError 53 naming the library when it cannot be
// loaded, 453 naming the function when the library lacks it.
void* bind(const char* name);

// A driver's error that says its device does not answer (a transfer an I2C
// adapter failed: a timeout, a bus error, an adapter unplugged) as RuntimeError
// 68, Device unavailable, with the driver's message; any other error as it is.
[[noreturn]] void raise_driver_error(const std::system_error& error);

// A driver function, called with the type korva_i2c.h declares for it: bound at
// its first call, then called straight through its address. Its errors reach
// the caller as the driver raised them, a device that does not answer as
// Device unavailable.
template <class Fn>
class DriverFunction;

template <class Result, class... Args>
class DriverFunction<Result(Args...)> {
 public:
  constexpr explicit DriverFunction(const char* name) : name_(name) {}

  Result operator()(Args... args) {
    if (address_ == nullptr) address_ = bind(name_);
    try {
      return reinterpret_cast<Result (*)(Args...)>(address_)(args...);
    } catch (const std::system_error& error) {
      raise_driver_error(error);
    }
  }

 private:
  const char* name_;
  void* address_ = nullptr;
};

// The six driver functions the control calls; the driver's other exports are
// never bound.
namespace driver {
inline constinit DriverFunction<decltype(::KORVA_Check)> KORVA_Check{"KORVA_Check"};
inline constinit DriverFunction<decltype(::KORVA_Write)> KORVA_Write{"KORVA_Write"};
inline constinit DriverFunction<decltype(::AD_Read)> AD_Read{"AD_Read"};
inline constinit DriverFunction<decltype(::AD_Next)> AD_Next{"AD_Next"};
inline constinit DriverFunction<decltype(::AD_Last)> AD_Last{"AD_Last"};
inline constinit DriverFunction<decltype(::DA_Write)> DA_Write{"DA_Write"};

// One operation on the bus, for as long as this lives: several driver calls
// that reach the bus whole, whatever other programs do meanwhile. The bounds
// are those of the bus beneath the driver (korva/bus_operation.h), found
// through the driver's library handle, so the control names no port service;
// a driver with none beneath it (a stand-in) has no bounds, and the calls go
// without them. Loads the driver if need be (RuntimeError 53 when it cannot).
class Operation {
 public:
  Operation();
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
};

// The port address in its 32-bit argument slot, sign-extended from the
// control's 16-bit field.
inline std::uint32_t port_slot(std::int16_t port) { return static_cast<std::uint32_t>(std::int32_t{port}); }
}  // namespace driver

}  // namespace korva::control
