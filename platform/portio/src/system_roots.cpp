// The installed libio.so looks where the kernel lists the parallel ports.
#include "parport.h"

namespace korva::portio {

Roots service_roots() { return {}; }

}  // namespace korva::portio
