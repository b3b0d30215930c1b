// How a client of the bus driver (the board control, the capture library)
// finds, loads and binds libKorva_i2c.so, lazily: the library is loaded by file
// name at the first call that needs it, each function looked up by name at its
// own first call and remembered for the life of the process. A failure is not
// remembered: the next call tries again. The library is never unloaded.
//
// Each library that links this one searches its own RUNPATH for the driver.
// Every function here may be called from any thread, also the first call of
// each at the same time from several.
#pragma once

#include <atomic>
#include <cstdint>
#include <system_error>

#include "korva/korva_i2c.h"

namespace korva::binding {

// "libKorva_i2c.so": found through the calling library's RUNPATH (its own
// folder first).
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
// Device unavailable. Threads that make the first call together each bind it;
// they find the same address, and each sees a whole one.
template <class Fn>
class DriverFunction;

template <class Result, class... Args>
class DriverFunction<Result(Args...)> {
 public:
  constexpr explicit DriverFunction(const char* name) : name_(name) {}
  DriverFunction(const DriverFunction&) = delete;
  DriverFunction& operator=(const DriverFunction&) = delete;

  Result operator()(Args... args) {
    void* address = address_.load(std::memory_order_acquire);
    if (address == nullptr) {
      address = bind(name_);
      address_.store(address, std::memory_order_release);
    }
    try {
      return reinterpret_cast<Result (*)(Args...)>(address)(args...);
    } catch (const std::system_error& error) {
      raise_driver_error(error);
    }
  }

 private:
  const char* name_;
  std::atomic<void*> address_{nullptr};
};

// One operation on the bus, for as long as this lives: several driver calls
// that reach the bus whole, whatever other programs do meanwhile. The bounds
// are those of the bus beneath the driver (korva/bus_operation.h), found
// through the driver's library handle, so the caller names no port service;
// a driver with none beneath it (a stand-in) has no bounds, and the calls go
// without them. Loads the driver if need be (RuntimeError 53 when it cannot).
class Operation {
 public:
  Operation();
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
};

// When the calling thread's operation (the one open, or the latest) took the
// bus, in CLOCK_MONOTONIC nanoseconds, as the service beneath the driver tells
// it (korva_bus_taken_ns); 0 where it does not, or before it ever took it.
// Loads the driver if need be (RuntimeError 53 when it cannot).
long long bus_taken_ns();

}  // namespace korva::binding
