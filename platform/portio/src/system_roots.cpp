// The installed service looks where the kernel lists the parallel ports, and in
// the lab's ports file.
#include "korva/portio/ports.h"
#include "parport.h"

namespace korva::portio {

Roots service_roots() { return {}; }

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
