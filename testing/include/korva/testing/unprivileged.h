// Running a piece of a test as a user who owns nothing here.
//
// Root opens any file, and CI runs the suite as root; a test of what a user
// without permission sees runs that part in a child process that has given up
// root for the user nobody (uid and gid 65534, no groups).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace korva::testing {

// Runs `call` in a child process as user nobody (as the current user when that
// is not root) and returns the text it returned; nullopt when the child could
// not leave root.
std::optional<std::string> as_unprivileged_user(const std::function<std::string()>& call);

// Users of their own for a test that needs two who own nothing here, the one a
// file belongs to and another one (no such account need exist: a uid is enough).
inline constexpr uid_t kNobody = 65534;
inline constexpr uid_t kOtherUser = 65533;
inline constexpr uid_t kThirdUser = 65532;

// Runs `call` in a child process as `uid`, with the group `uid` too and no other
// groups (a root test process can become anyone), and returns the text it
// returned; nullopt when the test process is not root and `uid` is not its own.
std::optional<std::string> as_user(uid_t uid, const std::function<std::string()>& call);

// Runs `call` in a child process of the test (as the same user) and returns the
// text it returned: for what changes the whole process (a resource limit, a mount
// namespace) and must not outlive the call.
std::string in_child_process(const std::function<std::string()>& call);

// Waits, `seconds` at most, for the child `pid` (one's own, or an orphan this
// process takes in as a child subreaper) to end, and returns whether it ended
// by itself, its wait status in `status`; one that has not is ended by its PID
// (SIGKILL), so that no test leaves it behind.
bool ends_within(pid_t pid, double seconds, int& status);

}  // namespace korva::testing
