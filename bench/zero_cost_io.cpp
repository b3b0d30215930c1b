// A libio.so whose port accesses cost nothing but a count: the driver's and the
// capture library's own time, with no port under them, and how many accesses a
// sample takes. Its status register reads SDA high (no converter answers), and
// the bounds of an operation on the bus do nothing.
#include <cstdint>

extern "C" {

__attribute__((visibility("default"))) unsigned long long korva_bench_port_accesses = 0;

__attribute__((visibility("default"))) void PortOut(std::uint16_t, std::uint8_t) { ++korva_bench_port_accesses; }

__attribute__((visibility("default"))) std::uint8_t PortIn(std::uint16_t) {
  ++korva_bench_port_accesses;
  return 0x78;
}

// No one else is on this port: an operation's bounds cost nothing either.
__attribute__((visibility("default"))) void korva_bus_begin() {}
__attribute__((visibility("default"))) void korva_bus_end() {}

}  // extern "C"
