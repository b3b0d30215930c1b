// The exported functions of libio.so: the two port accesses and the operation
// bounds.
#include <korva/bus_operation.h>
#include <korva/portio.h>

#include "korva/buslock/export_guard.h"
#include "parport.h"

namespace {

// Made on first use and never destroyed: the opened ports stay open until the
// process ends, claimed only during its operations. No code runs at load or exit.
korva::portio::PortService& service() {
  static auto* instance = new korva::portio::PortService;
  return *instance;
}

}  // namespace

// Their errors reach a caller that catches them (the driver); any other is told
// them on standard error, and a read gives the undriven line.
extern "C" void PortOut(uint16_t address, uint8_t value) {
  korva::buslock::c_export("libio.so", "PortOut", [&] { service().out(address, value); });
}

extern "C" uint8_t PortIn(uint16_t address) {
  return korva::buslock::c_export("libio.so", "PortIn", uint8_t{0xFF}, [&] { return service().in(address); });
}

// The operation bounds (korva/bus_operation.h): each operation claims the ports
// it uses at its first access to each and releases them at its end.
extern "C" void korva_bus_begin(void) { korva::portio::begin_operation(); }

extern "C" void korva_bus_end(void) { korva::portio::end_operation(); }

extern "C" long long korva_bus_taken_ns(void) { return korva::portio::bus_taken_ns(); }
