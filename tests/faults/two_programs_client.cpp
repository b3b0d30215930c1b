// One of the two programs of the two-programs test: it holds a board control made
// by ProgID, as a lab program does, and either scans chip 0's four inputs or sets
// the first analog output (and reads the light input after it), N times, printing
// one line per round; or it begins an operation on the bus, reads the light input
// in it, says so and waits (as a program stopped in the middle of one).
//   two_programs_client scan N     "temp light r v"
//   two_programs_client write N    "value-written light"
//   two_programs_client hold 0     "light", then waits with the bus held
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <exception>

#include <unistd.h>

#include "korva/automation/create.h"
#include "korva/bus_operation.h"
#include "korva/control/korva_members.h"

namespace ka = korva::automation;
namespace dispid = korva::control::dispid;

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "scan") != 0 && std::strcmp(argv[1], "write") != 0 &&
                    std::strcmp(argv[1], "hold") != 0)) {
    std::fprintf(stderr, "usage: two_programs_client scan|write|hold N\n");
    return 64;
  }
  const bool scan = std::strcmp(argv[1], "scan") == 0;
  const bool hold = std::strcmp(argv[1], "hold") == 0;
  const int rounds = std::atoi(argv[2]);
  try {
    ka::ControlHandle korva = ka::create_control(korva::control::kProgId);
    korva->init_properties();
    if (hold) {
      // A SIGSEGV sent to it ends it as it ends any program, also where a
      // sanitizer's handler would report it instead.
      std::signal(SIGSEGV, SIG_DFL);
      korva_bus_begin();  // of the bus service this program links
      std::printf("%d\n", ka::to_byte(korva->get(dispid::Ch_Light)));
      std::fflush(stdout);
      for (;;) pause();
    }
    for (int i = 0; i < rounds; ++i) {
      if (scan) {
        std::printf("%d %d %d %d\n", ka::to_byte(korva->get(dispid::Ch_Temp)),
                    ka::to_byte(korva->get(dispid::Ch_Light)), ka::to_byte(korva->get(dispid::Ch_R)),
                    ka::to_byte(korva->get(dispid::Ch_V)));
      } else {
        const auto value = static_cast<std::uint8_t>(i);
        korva->put(dispid::AnalogOutCh1, ka::Variant(value));
        std::printf("%d %d\n", value, ka::to_byte(korva->get(dispid::Ch_Light)));
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "two_programs_client: %s\n", e.what());
    return 1;
  }
  return 0;
}
