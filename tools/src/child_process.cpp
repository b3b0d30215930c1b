/*
 * Forks a child to run a program and waits until its exec succeeds or fails, so the caller gets
 * the exec's errno as the return value.
 */
#include "korva/tools/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace korva::tools {

int start_child(char* const* args, const sigset_t& mask, bool output_to_stderr, pid_t& pid) {
  // The exec's failure comes back through a pipe that a successful exec closes.
  int told[2];
  if (pipe2(told, O_CLOEXEC) != 0) return errno;
  const pid_t parent = getpid();
  pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(told[0]);
    close(told[1]);
    return error;
  }
  if (pid == 0) {
    close(told[0]);
    if (output_to_stderr) dup2(2, 1);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(128 + SIGTERM);  // the parent died before the line above
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    execvp(args[0], args);
    const int error = errno;
    (void)!write(told[1], &error, sizeof error);
    _exit(127);
  }
  // While this copy stays open, the read below never sees end of file after a successful exec.
  close(told[1]);
  int error = 0;
  ssize_t n;
  while ((n = read(told[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(told[0]);
  // End of file gives n = 0: no exec error came, and the child is the caller's to reap.
  if (n != static_cast<ssize_t>(sizeof error)) return 0;
  // The child that could not exec is reaped here, so no zombie stays.
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid = 0;
  return error;
}

}  // namespace korva::tools
