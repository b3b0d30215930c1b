// The tests' build of libio.so and of the launcher's ports-file check: the same
// service, looking in the fake trees the test names in KORVA_PARPORT_PROC (for
// /proc/sys/dev/parport), KORVA_PARPORT_DEV (for /dev) and KORVA_PARPORT_PORTS
// (for /etc/korvalab/ports), read at each lookup. Never installed.
#include <cstdlib>

#include "parport.h"

namespace korva::portio {

Roots service_roots() {
  Roots roots;
  if (const char* proc = std::getenv("KORVA_PARPORT_PROC"); proc && *proc) roots.proc = proc;
  if (const char* dev = std::getenv("KORVA_PARPORT_DEV"); dev && *dev) roots.dev = dev;
  if (const char* ports = std::getenv("KORVA_PARPORT_PORTS"); ports && *ports) roots.ports_file = ports;
  return roots;
}

}  // namespace korva::portio
