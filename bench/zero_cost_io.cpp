// A libio.so whose port accesses cost nothing but a count: the driver's and the
// capture library's own time, with no port under them, and how many accesses a
// sample takes. Its status register reads SDA high (no converter answers).
#include <cstdint>

extern "C" {

__attribute__((visibility("default"))) unsigned long long korva_bench_port_accesses = 0;

__attribute__((visibility("default"))) void PortOut(std::uint16_t, std::uint8_t) { ++korva_bench_port_accesses; }

__attribute__((visibility("default"))) std::uint8_t PortIn(std::uint16_t) {
  ++korva_bench_port_accesses;
  return 0x78;
}

}  // extern "C"
