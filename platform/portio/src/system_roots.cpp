// The installed service looks where the kernel lists the parallel ports, and in
// the lab's ports file.
#include "korva/portio/ports.h"
#include "parport.h"

namespace korva::portio {

Roots service_roots() { return {}; }

std::string describe_machine_ports() { return describe_ports(service_roots()); }

}  // namespace korva::portio
