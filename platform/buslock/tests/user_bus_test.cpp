// The user's bus of a device among the user's programs: a holder that dies,
// however it dies, gives it up at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "korva/buslock/user_bus.h"

namespace korva::buslock {
namespace {

// A device of the test's own: a regular file, whose node names the bus memory.
class UserBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/korva-user-bus-XXXXXX";
    fd_ = mkstemp(path);
    ASSERT_GE(fd_, 0);
    unlink(path);
  }
  void TearDown() override {
    shm_unlink(UserBus::memory_name(fd_).c_str());
    close(fd_);
  }

  // How a child that took the bus ends; then whether this program takes it, and
  // how long that took.
  std::string TakenAfter(void (*end)(UserBus&), double& seconds) {
    int ready[2];
    if (pipe(ready) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      UserBus& bus = *new UserBus(fd_, "the test's device");
      bus.take();
      end(bus);
      (void)!write(ready[1], "x", 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    const bool told = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (told) kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const auto start = std::chrono::steady_clock::now();
    std::string result = "taken";
    try {
      UserBus bus(fd_, "the test's device");
      bus.take();
      bus.give();
    } catch (const std::exception& e) {
      result = e.what();
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
  }

  int fd_ = -1;
};

TEST_F(UserBusTest, AHolderThatDiesHoweverItDiesGivesTheBusUpAtOnce) {
  struct Case {
    const char* how;
    void (*end)(UserBus&);
  };
  const Case cases[] = {
      {"killed (SIGKILL)", [](UserBus&) {}},
      {"a fault of its own (SIGSEGV)", [](UserBus&) {
         signal(SIGSEGV, SIG_DFL);
         raise(SIGSEGV);
       }},
      // The memory let go while the bus is held: the kernel can no longer mark
      // the lock as its dead owner's, and its word names the dead thread.
      {"its bus memory unmapped first", [](UserBus& bus) { delete &bus; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    double seconds = 0;
    EXPECT_EQ(TakenAfter(c.end, seconds), "taken");
    EXPECT_LT(seconds, 1.0);
  }
}

}  // namespace
}  // namespace korva::buslock
