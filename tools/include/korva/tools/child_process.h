// Programs a launcher starts beside itself (korvasim run's program and panel,
// korvalab's message box): they end with it.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace korva::tools {

// Starts `args` (args[0] looked up on the command path, args null-terminated) as
// a child that ends with this process: should it die, however (SIGKILL, a
// crash), the kernel sends the child SIGTERM, as the launcher passes on a
// SIGTERM it is sent. The child starts with `mask` as its signal mask, and with
// `output_to_stderr` its standard output is this process's standard error.
// Returns 0 with the child's PID in `pid`, or the errno that kept it from
// starting (the exec's own: ENOENT, EACCES, ...).
int start_child(char* const* args, const sigset_t& mask, bool output_to_stderr, pid_t& pid);

}  // namespace korva::tools
