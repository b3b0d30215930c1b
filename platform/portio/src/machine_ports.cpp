// What the tools tell of the ports on this machine, looked up in the service's own
// roots: the system's in the installed tools, the fake trees in the tests' build.
#include "korva/portio/ports.h"
#include "parport.h"

namespace korva::portio {

std::string describe_machine_ports() { return describe_ports(service_roots()); }

std::string machine_ports_file_problem() {
  try {
    read_ports_file(service_roots().ports_file);
    return {};
  } catch (const PortError& error) {
    return error.what();
  }
}

}  // namespace korva::portio
