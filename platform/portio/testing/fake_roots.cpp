// The tests' build of libio.so: the same service, looking in the fake trees the
// test names in KORVA_PARPORT_PROC (for /proc/sys/dev/parport) and
// KORVA_PARPORT_DEV (for /dev), read at each lookup. Never installed.
#include <cstdlib>

#include "parport.h"

namespace korva::portio {

Roots service_roots() {
  Roots roots;
  if (const char* proc = std::getenv("KORVA_PARPORT_PROC"); proc && *proc) roots.proc = proc;
  if (const char* dev = std::getenv("KORVA_PARPORT_DEV"); dev && *dev) roots.dev = dev;
  return roots;
}

}  // namespace korva::portio
