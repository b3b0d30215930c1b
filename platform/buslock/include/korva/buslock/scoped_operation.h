// The operation bounds of korva/bus_operation.h as their callers hold them: one
// operation for as long as a ScopedOperation lives, over the bounds the caller
// links (the driver, which imports them from the bus service beneath it) or
// finds through the handle of the library it loaded (the driver's clients,
// which name no service).
#pragma once

#include <dlfcn.h>

#include "korva/bus_operation.h"

namespace korva::buslock {

// A pair of bounds, both null where there are none, and the service's time of
// taking (korva_bus_taken_ns), null where it does not tell it.
struct Bounds {
  korva_bus_bound_fn begin = nullptr;
  korva_bus_bound_fn end = nullptr;
  korva_bus_taken_fn taken = nullptr;
};

// The bounds the calling library links: those of the service it imports (the
// time of taking is for the driver's clients, and a service may lack it).
inline Bounds linked_bounds() { return {&korva_bus_begin, &korva_bus_end}; }

// The bounds of the service a loaded library reaches: dlsym on its handle
// searches the library and then the libraries it depends on, where whichever
// service serves it lives. None where it reaches no service (a stand-in
// driver): the calls then go without bounds.
inline Bounds bounds_of(void* library) {
  Bounds found{reinterpret_cast<korva_bus_bound_fn>(dlsym(library, "korva_bus_begin")),
               reinterpret_cast<korva_bus_bound_fn>(dlsym(library, "korva_bus_end")),
               reinterpret_cast<korva_bus_taken_fn>(dlsym(library, "korva_bus_taken_ns"))};
  if (found.begin == nullptr || found.end == nullptr) return {};
  return found;
}

// One operation on the bus, from construction to destruction, also when a call
// in between throws.
class ScopedOperation {
 public:
  explicit ScopedOperation(const Bounds& bounds) : end_(bounds.end) {
    if (bounds.begin != nullptr) bounds.begin();
  }
  ~ScopedOperation() {
    if (end_ != nullptr) end_();
  }
  ScopedOperation(const ScopedOperation&) = delete;
  ScopedOperation& operator=(const ScopedOperation&) = delete;

 private:
  korva_bus_bound_fn end_;
};

}  // namespace korva::buslock
