// The real adapter service under the I2C build of the driver, on a fake i2c-dev
// node (fake_node/): a transfer that fails in the middle of an operation, and a
// program that dies holding the adapter.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "c_calls.h"
#include "fake_node.h"
#include "korva/bus_operation.h"
#include "korva/buslock/user_bus.h"
#include "korva/korva_i2c.h"
#include "korva/testing/environment.h"

namespace {

constexpr std::uint32_t kPort = 888;

class RealService : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto folder = korva::testing::isolate();
    node_ = "/dev/i2c-korvatest-" + std::to_string(getpid());
    const std::string file = (folder / "node").string();
    std::ofstream{file};
    ASSERT_EQ(setenv("KORVA_FAKE_NODE_FILE", file.c_str(), 1), 0);
    ASSERT_EQ(setenv("KORVA_FAKE_NODE_NAME", node_.c_str(), 1), 0);
    ASSERT_EQ(setenv("KORVA_I2C_DEVICE", node_.c_str(), 1), 0);
  }
  // The user's bus memory of the test's node goes with it.
  void TearDown() override {
    const int fd = ::open(std::getenv("KORVA_FAKE_NODE_FILE"), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    unlink(korva::buslock::UserBus::memory_path(fd).c_str());
    ::close(fd);
  }

  // The board control's reading of input 1: three transfers in one operation
  // (the control byte; the scan's read-ahead of five; one more byte beyond it).
  static std::uint8_t Reading() {
    struct Operation {
      Operation() { korva_bus_begin(); }
      ~Operation() { korva_bus_end(); }
    } operation;
    KORVA_Write(kPort, 0, 0x44);
    AD_Read(kPort, 0);
    for (int i = 0; i < 4; ++i) AD_Next(kPort, 0);
    return AD_Last(kPort, 0);
  }

  // A reading by this program, at once: what it read or its error, and how long
  // it took.
  static std::string ReadingNow(double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    std::string result;
    try {
      result = std::to_string(Reading());
    } catch (const std::exception& e) {
      result = e.what();
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
  }

  std::string node_;
};

// Each error at the first, a middle and the last transfer of an operation, in a
// program of its own: the error names the adapter and the converter's address,
// the node is closed, the program's next reading opens it again, and another
// program reads at once. EREMOTEIO is a data byte not acknowledged: the
// converter's answer, not an error.
TEST_F(RealService, AFailedTransferIsAnErrorAndTheBusStaysFree) {
  struct Case {
    int error;
    const char* advice;
  };
  const Case cases[] = {
      {ENODEV, "the adapter has gone: plug it in again"},
      {EIO, "check the adapter and the wiring"},
      {ETIMEDOUT, "the bus is held or disturbed"},
      {EREMOTEIO, nullptr},
  };
  double seconds = 0;
  ASSERT_EQ(ReadingNow(seconds), "128");  // the adapter is open when each program starts
  for (const Case& c : cases) {
    for (int at = 1; at <= 3; ++at) {
      SCOPED_TRACE(std::string(std::strerror(c.error)) + " at transfer " + std::to_string(at));
      const std::string expected =
          c.advice == nullptr
              ? "read [0-9]+; closed 0; next 128, opened again 0"
              : "the I2C adapter " + node_ + " failed a transfer to 0x48 for the board at 0x378: " +
                    std::strerror(c.error) + " \\(" + c.advice + ".*; closed 1; next 128, opened again 1";
      EXPECT_EXIT(
          {
            const int opens = fake_node_opens();
            const int closes = fake_node_closes();
            fake_node_fail_transfer(fake_node_transfers() + at, c.error);
            std::string what;
            try {
              what = "read " + std::to_string(Reading());
            } catch (const std::exception& e) {
              what = e.what();
            }
            what += "; closed " + std::to_string(fake_node_closes() - closes);
            const std::uint8_t next = Reading();
            std::fprintf(stderr, "%s; next %d, opened again %d\n", what.c_str(), next, fake_node_opens() - opens);
            std::_Exit(0);
          },
          ::testing::ExitedWithCode(0), expected);
      EXPECT_EQ(ReadingNow(seconds), "128");
      EXPECT_LT(seconds, 1.0);
    }
  }
}

// A program that dies in the middle of an operation, killed or of a fault of
// its own, gives the adapter up at once.
TEST_F(RealService, AHolderThatDiesGivesTheAdapterUpAtOnce) {
  for (const int signal : {SIGKILL, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      korva_bus_begin();
      KORVA_Write(kPort, 0, 0x44);  // the adapter is this program's now
      (void)!write(ready[1], "x", 1);
      if (signal == SIGSEGV) {
        ::signal(SIGSEGV, SIG_DFL);
        raise(SIGSEGV);
      }
      pause();
      std::_Exit(1);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    if (signal == SIGKILL) kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    double seconds = 0;
    EXPECT_EQ(ReadingNow(seconds), "128");
    EXPECT_LT(seconds, 1.0);
  }
}

// Each export of the I2C build with the user's bus memory of the adapter
// damaged (its lock of a kind it was not made with): called from C frames that
// no C++ exception can pass, each says its error on standard error, sets errno
// and returns what the idle bus gives instead of ending the program (those that
// reach no adapter, and the range check, as ever); called from C++, each raises
// its error, the range-check error as std::range_error.
TEST_F(RealService, EachExportWithDamagedBusMemoryReturnsItsErrorToCAndRaisesItToCpp) {
  double seconds = 0;
  ASSERT_EQ(ReadingNow(seconds), "128");
  EXPECT_THROW(KORVA_Check(kPort, 200), std::range_error);
  const int node = ::open(std::getenv("KORVA_FAKE_NODE_FILE"), O_RDONLY | O_CLOEXEC);
  const int memory = ::open(korva::buslock::UserBus::memory_path(node).c_str(), O_RDWR | O_CLOEXEC);
  ::close(node);
  ASSERT_GE(memory, 0);
  struct Shared {
    std::uint32_t magic;
    pthread_mutex_t mutex;
  };
  void* map = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
  ::close(memory);
  ASSERT_NE(map, MAP_FAILED);
  static_cast<Shared*>(map)->mutex.__data.__kind = 0;
  munmap(map, sizeof(Shared));
  EXPECT_EXIT(
      {
        std::fprintf(stderr, "%s\n", korva_c_calls_made().c_str());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      "libKorva_i2c.so: KORVA_Read: the bus memory of the I2C adapter /dev/i2c-korvatest-[0-9]+ is damaged "
      "\\(its lock is of kind 0, .*"
      "libKorva_i2c.so: I2C_Start: not available on an I2C adapter: I2C_Start .*"
      "KORVA_Check 0 Invalid argument; KORVA_Write 0 Invalid argument; KORVA_Read 255 Invalid argument; "
      "AD_Read 255 Invalid argument; AD_Next 255 Success; AD_Last 255 Success; "
      "DA_Write 0 Invalid argument; DA_Next 0 Success; AD_Block 0 Invalid argument; "
      "SLAVE_ACK 0 Invalid argument; I2C_Start 0 Invalid argument; I2C_WriteByte 0 Invalid argument; "
      "I2C_ReadByte 255 Invalid argument; I2C_MACK 0 Invalid argument; I2C_ACK 0 Invalid argument; "
      "I2C_Stop 0 Invalid argument; Inp32 255 Invalid argument; Out32 0 Invalid argument; "
      "KORVA_Version 1100 Success; KORVA_Check of chip 200 0 Invalid argument;");
  EXPECT_THROW(KORVA_Read(kPort, 0), std::system_error);
  EXPECT_THROW(DA_Write(kPort, 0, 0x44, 1), std::system_error);
  EXPECT_THROW(I2C_Start(kPort), std::logic_error);
}

}  // namespace
