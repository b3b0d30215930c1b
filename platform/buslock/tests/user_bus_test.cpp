// The user's bus of a device among the user's programs: a holder that dies,
// however it dies, gives it up at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <system_error>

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

// Only the user's own private memory is taken: one that the group or others may
// read or write, or another user's, is refused, saying how to remove it.
TEST_F(UserBusTest, TakesOnlyTheUsersOwnPrivateMemory) {
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;  // 0: the test's own user
    bool taken;
  };
  const Case cases[] = {
      {"the user's own, private", 0600, 0, true},
      {"the group may read it", 0640, 0, false},
      {"the group may write it", 0620, 0, false},
      {"the group may read and write it", 0660, 0, false},
      {"others may read it", 0604, 0, false},
      {"others may write it", 0602, 0, false},
      {"another user's", 0600, 65534, false},
  };
  const std::string name = UserBus::memory_name(fd_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner != 0 && geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.what << ": needs root to give the memory to another user\n";
      continue;
    }
    const int mem = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(mem, 0) << name;
    ASSERT_EQ(fchmod(mem, c.mode), 0);
    if (c.owner != 0) {
      ASSERT_EQ(fchown(mem, c.owner, c.owner), 0);
    }
    close(mem);
    try {
      UserBus bus(fd_, "the test's device");
      EXPECT_TRUE(c.taken) << "taken";
      bus.take();
      bus.give();
    } catch (const std::system_error& e) {
      EXPECT_FALSE(c.taken) << e.what();
      EXPECT_EQ(e.code().value(), EPERM);
      EXPECT_NE(std::string(e.what()).find("is not the user's own private memory (remove it: rm /dev/shm" + name + ")"),
                std::string::npos)
          << e.what();
    }
    shm_unlink(name.c_str());
  }
}

}  // namespace
}  // namespace korva::buslock
