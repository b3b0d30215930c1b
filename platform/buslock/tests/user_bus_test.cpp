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
#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <system_error>

#include "korva/buslock/user_bus.h"
#include "korva/testing/environment.h"
#include "korva/testing/unprivileged.h"

namespace korva::buslock {
namespace {

// A device of the test's own: a regular file, whose node names the bus memory.
class UserBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    char path[] = "/tmp/korva-user-bus-XXXXXX";
    fd_ = mkstemp(path);
    ASSERT_GE(fd_, 0);
    unlink(path);
  }
  void TearDown() override {
    unlink(UserBus::memory_path(fd_).c_str());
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
  const std::string path = UserBus::memory_path(fd_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner != 0 && geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.what << ": needs root to give the memory to another user\n";
      continue;
    }
    const int mem = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(mem, 0) << path;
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
      const std::string who = c.owner == 0 ? "remove it" : "its owner (user nobody, uid 65534) or root must remove it";
      EXPECT_NE(std::string(e.what()).find(path + " is not the bus memory of the test's device: it is a file owned by "),
                std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find("; " + who + " (rm " + path + "), then start the program again"),
                std::string::npos)
          << e.what();
    }
    unlink(path.c_str());
  }
}

namespace fs = std::filesystem;

// Whether this program takes and gives the bus of the node `fd`, or its error.
std::string Taken(int fd) {
  try {
    UserBus bus(fd, "the test's device");
    bus.take();
    bus.give();
    return "taken";
  } catch (const std::exception& e) {
    return e.what();
  }
}

// A folder the users of the test may all enter, for their runtime folders and
// the stand-in device node.
class UserBusPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korva-bus-place-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::permissions(root_, fs::perms(0755));
    node_ = (root_ / "node").string();
    std::ofstream{node_};
    fs::permissions(node_, fs::perms(0666));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // A folder `name` owned by `uid` with permissions `mode`.
  std::string Folder(const std::string& name, uid_t uid, mode_t mode) {
    const std::string path = (root_ / name).string();
    EXPECT_EQ(mkdir(path.c_str(), mode), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    EXPECT_EQ(chown(path.c_str(), uid, uid), 0);
    return path;
  }
  fs::path root_;
  std::string node_;
};

// The memory goes in $XDG_RUNTIME_DIR when it is a folder of the user's own that
// no one else may enter; otherwise in ~/.cache/korvalab, made for the user alone.
TEST_F(UserBusPlace, TheMemoryLiesWhereOnlyTheUserCanMakeFiles) {
  using korva::testing::kNobody;
  using korva::testing::kOtherUser;
  const std::string home = Folder("home", kNobody, 0755);
  const std::string own = Folder("run-own", kNobody, 0700);
  const std::string open_to_all = Folder("run-open", kNobody, 0755);
  const std::string strangers = Folder("run-stranger", kOtherUser, 0700);
  const std::string link = (root_ / "run-link").string();
  ASSERT_EQ(symlink(own.c_str(), link.c_str()), 0);
  struct Case {
    const char* runtime;  // nullptr: unset
    std::string folder;
  };
  const std::string fallback = home + "/.cache/korvalab";
  const Case cases[] = {
      {own.c_str(), own},
      {nullptr, fallback},
      {"relative/run", fallback},
      {open_to_all.c_str(), fallback},
      {strangers.c_str(), fallback},
      {link.c_str(), fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runtime ? c.runtime : "XDG_RUNTIME_DIR unset");
    const auto said = korva::testing::as_user(kNobody, [&] {
      setenv("HOME", home.c_str(), 1);
      if (c.runtime) setenv("XDG_RUNTIME_DIR", c.runtime, 1);
      if (!c.runtime) unsetenv("XDG_RUNTIME_DIR");
      const int fd = open(node_.c_str(), O_RDWR | O_CLOEXEC);
      const std::string taken = Taken(fd);
      const std::string path = UserBus::memory_path(fd);
      struct stat file {}, folder {};
      stat(path.c_str(), &file);
      stat(fs::path(path).parent_path().c_str(), &folder);
      char modes[32];
      std::snprintf(modes, sizeof modes, " %o %o", static_cast<unsigned>(folder.st_mode & 0777),
                    static_cast<unsigned>(file.st_mode & 0777));
      return taken + " in " + fs::path(path).parent_path().string() + modes;
    });
    if (!said) GTEST_SKIP() << "this system does not let the test become another user";
    EXPECT_EQ(*said, "taken in " + c.folder + " 700 600");
  }
}

// What another user leaves where the memory used to be named (/dev/shm, open to
// all, with a name anyone can work out) holds nobody up now; what is found under
// the memory's name in the user's own folder (only root could put it there) is
// refused with who must remove it.
TEST_F(UserBusPlace, AStrangersObjectNeverLocksTheUserOut) {
  using korva::testing::kNobody;
  using korva::testing::kOtherUser;
  const std::string run = Folder("run", kNobody, 0700);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  struct stat node {};
  ASSERT_EQ(stat(node_.c_str(), &node), 0);
  const std::string old_name = "/dev/shm/korvalab-bus-" + std::to_string(kNobody) + "-" +
                               std::to_string(node.st_dev) + "-" + std::to_string(node.st_ino);
  const auto planted = korva::testing::as_user(kOtherUser, [&] {
    const int fd = open(old_name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return std::string(std::strerror(errno));
    close(fd);
    return std::string("planted");
  });
  if (!planted) GTEST_SKIP() << "this system does not let the test become another user";
  ASSERT_EQ(*planted, "planted");
  const auto victim = [&] {
    return *korva::testing::as_user(kNobody, [&] { return Taken(open(node_.c_str(), O_RDWR | O_CLOEXEC)); });
  };
  EXPECT_EQ(victim(), "taken");
  unlink(old_name.c_str());

  // root's objects in the user's folder, under the memory's name.
  const std::string memory = run + "/korvalab-bus-" + std::to_string(node.st_dev) + "-" + std::to_string(node.st_ino);
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string says;
  };
  const Case cases[] = {
      {"a file", [&] { close(open(memory.c_str(), O_RDWR | O_CREAT, 0600)); },
       memory + " is not the bus memory of the test's device: it is a file owned by user root, uid 0 with "
                "permissions 0600; root must remove it (rm " + memory + "), then start the program again"},
      {"a folder", [&] { mkdir(memory.c_str(), 0700); },
       memory + " is not the bus memory of the test's device: it is a folder owned by user root, uid 0 with "
                "permissions 0700; root must remove it (rm -r " + memory + "), then start the program again"},
      {"a named pipe", [&] { mkfifo(memory.c_str(), 0600); },
       memory + " is not the bus memory of the test's device: it is a named pipe owned by user root, uid 0"},
      {"a link", [&] { symlink("/dev/zero", memory.c_str()); },
       memory + " is not the bus memory of the test's device: it is a symbolic link owned by user root, uid 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove_all(memory, ignored);
    c.plant();
    const std::string said = victim();
    EXPECT_EQ(said.substr(0, c.says.size()), c.says);
  }
  fs::remove_all(memory);
  EXPECT_EQ(victim(), "taken");
}

// Memory cut short (truncate) under a program that uses it: an error at its
// next operation, never SIGBUS, and the operation after that goes on, as do the
// other programs.
TEST_F(UserBusTest, MemoryCutShortIsAnErrorAndMadeAnew) {
  const std::string said = korva::testing::in_child_process([&] {
    UserBus bus(fd_, "the test's device");
    bus.take();
    bus.give();
    if (truncate(UserBus::memory_path(fd_).c_str(), 0) != 0) return std::string("cannot cut");
    std::string out;
    try {
      bus.take();
      bus.give();
      out = "taken";
    } catch (const std::exception& e) {
      out = e.what();
    }
    bus.take();
    bus.give();
    return out + "; then taken";
  });
  EXPECT_EQ(said, "the bus memory " + UserBus::memory_path(fd_) +
                      " of the test's device was cut short (as truncate does) while this program used it; it is made "
                      "anew at the next operation: Input/output error; then taken");
  double seconds = 0;
  EXPECT_EQ(TakenAfter([](UserBus&) {}, seconds), "taken");
}

}  // namespace
}  // namespace korva::buslock
