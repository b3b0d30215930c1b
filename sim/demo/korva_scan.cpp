// korva_scan: reads the Korvalab board's eight inputs through the bus driver, the
// way the board control scans a converter, and prints one "NAME COUNT" line per
// input. A converter that does not answer its address is reported instead of its
// inputs. On the virtual board: korvasim run -- korva_scan [--port ADDR]
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "korva/board/facts.h"
#include "korva/korva_i2c.h"
#include "korva/sim/names.h"

int main(int argc, char** argv) {
  std::uint16_t port = 888;
  for (int i = 1; i < argc; ++i) {
    const auto parsed = i + 1 < argc && std::strcmp(argv[i], "--port") == 0
                            ? korva::sim::parse_port(argv[++i])
                            : std::nullopt;
    if (!parsed) {
      std::fprintf(stderr, "usage: korva_scan [--port ADDR]  (ADDR decimal or hexadecimal, default 888)\n");
      return 2;
    }
    port = *parsed;
  }
  try {
    for (std::uint32_t chip = 0; chip < 2; ++chip) {
      if (!KORVA_Check(port, chip)) {
        std::printf("chip %u does not answer\n", chip);
        continue;
      }
      KORVA_Write(port, chip, korva::board::kControlByte);  // output on, auto-increment, input 0
      AD_Read(port, chip);                                   // the previous conversion
      std::uint8_t count[4];
      for (int i = 0; i < 3; ++i) count[i] = AD_Next(port, chip);
      count[3] = AD_Last(port, chip);
      for (int i = 0; i < 4; ++i) {
        const auto input = static_cast<korva::sim::Input>(chip * 4 + i);
        std::printf("%s %u\n", std::string(korva::sim::input_name(input)).c_str(), count[i]);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korva_scan: %s\n", e.what());
    return 1;
  }
  return 0;
}
