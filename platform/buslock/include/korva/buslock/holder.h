// Who holds a bus that a program has waited for in vain, and what the program
// is told: the same words on every bus.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace korva::buslock {

// How long a program waits for the bus before it says who holds it.
inline constexpr int kHoldLimitSeconds = 2;

// A process as a message names it.
struct Holder {
  pid_t pid = 0;
  std::string text;  // "4242 (light_meter, stopped)"
  bool stopped = false;  // by a signal or a debugger
  bool traced = false;   // by a debugger, which a SIGCONT does not end
};

// A user as a message names them: "user ann, uid 1001" ("user uid 1001" when
// the system has no name for the uid).
std::string user_text(uid_t uid);

// What kind of file `mode` is, as a message names it: "a symbolic link", "a
// folder", "a named pipe", "a socket", "a file", "a device".
std::string file_kind_text(mode_t mode);

// What the system tells of the process of `pid` (a process or one of its
// threads), or nothing when it does not run.
std::optional<Holder> describe_process(pid_t pid);

// Who holds the bus and what to do, after the hold limit: "process 4242
// (light_meter, stopped) began an operation on it and has not ended it for 2
// seconds. Let it go on (kill -CONT 4242) or end it (kill 4242), then try
// again"; with no holder known, that the bus has not come free.
std::string held_text(const std::optional<Holder>& holder);

}  // namespace korva::buslock
