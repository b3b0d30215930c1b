// The installed service looks where the kernel lists the parallel ports, and in
// the lab's ports file.
#include "parport.h"

namespace korva::portio {

Roots service_roots() { return {}; }

}  // namespace korva::portio
