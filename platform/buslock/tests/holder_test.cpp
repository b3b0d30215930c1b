// Who holds a bus, as a program that waited for it in vain names it: a process
// that runs, one stopped by a signal, one stopped by a debugger, one that ended.
#include "korva/buslock/holder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace korva::buslock {
namespace {

enum class Holding { Running, Stopped, Traced };

TEST(Holder, AStoppedOrTracedHolderIsToldToGoOnARunningOneToBeWaitedFor) {
  struct Case {
    Holding holding;
    const char* how;     // the process's state as the text names it
    bool stopped, traced;
    const char* advice;  // the start of what the user is told to do
  };
  const Case cases[] = {
      {Holding::Running, "running", false, false, "Wait for it to finish or end it (kill "},
      {Holding::Stopped, "stopped", true, false, "Let it go on (kill -CONT "},
      {Holding::Traced, "stopped by a debugger", true, true, "Let it go on (kill -CONT "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) ::pause();
    }
    int status = 0;
    if (c.holding == Holding::Stopped) {
      ASSERT_EQ(::kill(child, SIGSTOP), 0);
      ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    } else if (c.holding == Holding::Traced) {
      ASSERT_EQ(::ptrace(PTRACE_ATTACH, child, nullptr, nullptr), 0);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSTOPPED(status));
    }
    const auto holder = describe_process(child);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->pid, child);
    EXPECT_EQ(holder->stopped, c.stopped);
    EXPECT_EQ(holder->traced, c.traced);
    const std::string pid = std::to_string(child);
    EXPECT_EQ(holder->text.rfind(pid + " (", 0), 0u) << holder->text;
    EXPECT_NE(holder->text.find(", " + std::string(c.how) + ")"), std::string::npos) << holder->text;
    const std::string told = held_text(holder);
    EXPECT_NE(told.find("process " + holder->text + " began an operation on it and has not ended it for 2 seconds. " +
                        c.advice + pid + ")"),
              std::string::npos)
        << told;
    if (c.holding == Holding::Traced) ::ptrace(PTRACE_DETACH, child, nullptr, nullptr);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
}

TEST(Holder, AProcessThatEndedHoldsNothing) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(describe_process(child).has_value()) << "a zombie";
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(describe_process(child).has_value()) << "gone";
  EXPECT_EQ(held_text(std::nullopt), "it has not come free for 2 seconds; try again");
}

}  // namespace
}  // namespace korva::buslock
