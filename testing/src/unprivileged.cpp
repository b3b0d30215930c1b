#include "korva/testing/unprivileged.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "korva/testing/environment.h"

namespace korva::testing {

namespace {

constexpr char kStayedRoot[] = "\x01(could not leave root)";

}  // namespace

std::string in_child_process(const std::function<std::string()>& call) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("in_child_process: no pipe");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("in_child_process: no child process");
  if (child == 0) {
    close(pipe_ends[0]);
    std::string text;
    try {
      text = call();
    } catch (const std::exception& e) {
      text = std::string("exception in the child process: ") + e.what();
    }
    (void)!write(pipe_ends[1], text.data(), text.size());
    remove_private_environment();  // what the call made with isolate()
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return text;
}

bool ends_within(pid_t pid, double seconds, int& status) {
  status = 0;
  for (int waited_ms = 0; waited_ms < seconds * 1000; waited_ms += 10) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    usleep(10'000);
  }
  if (waitpid(pid, &status, WNOHANG) == pid) return true;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

std::optional<std::string> as_unprivileged_user(const std::function<std::string()>& call) {
  return as_user(geteuid() == 0 ? kNobody : geteuid(), call);
}

std::optional<std::string> as_user(uid_t uid, const std::function<std::string()>& call) {
  if (geteuid() != 0 && geteuid() != uid) return std::nullopt;
  const std::string text = in_child_process([&] {
    if (geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0)) {
      return call();
    }
    return std::string(kStayedRoot);
  });
  if (text == kStayedRoot) return std::nullopt;
  return text;
}

}  // namespace korva::testing
