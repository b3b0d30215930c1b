// The two exported functions of libio.so.
#include <korva/portio.h>

#include "parport.h"

namespace {

// Made on first use and never destroyed: the claimed ports stay claimed until the
// process ends, when closing its files releases them. No code runs at load or exit.
korva::portio::PortService& service() {
  static auto* instance = new korva::portio::PortService;
  return *instance;
}

}  // namespace

extern "C" void PortOut(uint16_t address, uint8_t value) { service().out(address, value); }

extern "C" uint8_t PortIn(uint16_t address) { return service().in(address); }

// The port is claimed for the life of the process, so every operation on it is
// whole already (korva/bus_operation.h).
extern "C" void korva_bus_begin(void) {}

extern "C" void korva_bus_end(void) {}
