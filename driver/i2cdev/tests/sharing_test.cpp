// Two programs on one I2C adapter (the message-level fake, wired to the virtual
// board), each with its own board control and the I2C build of the driver: both
// are served, each operation's transfers follow each other with no other
// program's between them, and every reading is exact; a program stopped in the
// middle of an operation is named, and one killed lets the other go on.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fake_adapter.h"
#include "korva/sim/board.h"
#include "korva/testing/environment.h"

extern char** environ;

namespace korva::i2cdevtest {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 300;

class SharedAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    folder_ = korva::testing::make_temp_folder("shared-adapter");
    fs::copy_file(KORVA_SOLO_CONTROL, folder_ / "libKorvalab.so");
    fs::copy_file(KORVA_I2CDEV_DRIVER, folder_ / "libKorva_i2c.so");
    korva::testing::register_control(folder_ / "libKorvalab.so");
    setenv("KORVA_I2C_DEVICE", "/dev/i2c-1", 1);
    setenv("KORVA_FAKE_ADAPTER_NODE", (folder_ / "i2c-1").c_str(), 1);
    setenv("KORVA_FAKE_ADAPTER_LOG", (folder_ / "transfers").c_str(), 1);
    sim::Board board = sim::Board::attach(kBoardPort);
    board.reset();
    for (int i = 0; i < 4; ++i) board.set_input(static_cast<sim::Input>(i), static_cast<std::uint8_t>(11 * (i + 1)));
  }

  pid_t spawn(const char* mode, int rounds) {
    const fs::path out = folder_ / (std::string(mode) + std::to_string(count_++));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (out.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = SHARED_ADAPTER_CLIENT, m = mode, n = std::to_string(rounds);
    char* argv[] = {program.data(), m.data(), n.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    outputs_[pid] = out;
    return pid;
  }
  std::string out(pid_t pid, const char* suffix = "") const {
    std::ifstream in(outputs_.at(pid).string() + suffix);
    std::string text;
    std::getline(in, text, '\0');
    return text;
  }
  static int status_of(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path folder_;
  int count_ = 0;
  std::map<pid_t, fs::path> outputs_;
};

TEST_F(SharedAdapter, TwoProgramsAreBothServedAndEachOperationIsWhole) {
  const pid_t scanner = spawn("scan", kRounds);
  const pid_t writer = spawn("write", kRounds);
  EXPECT_EQ(status_of(scanner), 0) << out(scanner, ".err");
  EXPECT_EQ(status_of(writer), 0) << out(writer, ".err");
  std::istringstream scans(out(scanner));
  int exact = 0;
  for (std::string line; std::getline(scans, line);) exact += line == "11 22 33 44";
  EXPECT_EQ(exact, kRounds);

  // The transfers of every program as the adapter made them, in order: a scan
  // is the control byte written and then the read, with nothing between.
  std::ifstream log(folder_ / "transfers");
  std::vector<std::pair<long, std::string>> transfers;
  for (long pid; log >> pid;) {
    std::string what;
    std::getline(log >> std::ws, what);
    transfers.emplace_back(pid, what);
  }
  std::map<long, std::map<std::string, int>> operations;  // pid -> what -> how many
  int turns = 0;
  for (std::size_t i = 0; i < transfers.size(); ++i) {
    const auto& [pid, what] = transfers[i];
    if (i > 0 && transfers[i - 1].first != pid) ++turns;
    if (what == "W48[44]") {
      ASSERT_LT(i + 1, transfers.size());
      EXPECT_EQ(transfers[i + 1], std::make_pair(pid, std::string("R48x5"))) << "transfer " << i;
      ++operations[pid]["scan"];
      ++i;
    } else {
      ++operations[pid][what.rfind("W48[44 ", 0) == 0 ? "output" : what];
    }
  }
  // The scanner reads four channels a round, a scan each; the writer sets out1
  // and reads the light input.
  EXPECT_EQ(operations[scanner], (std::map<std::string, int>{{"scan", 4 * kRounds}}));
  EXPECT_EQ(operations[writer], (std::map<std::string, int>{{"output", kRounds}, {"scan", kRounds}}));
  EXPECT_GT(turns, 0) << "the two programs never had the adapter by turns";
}

TEST_F(SharedAdapter, AStoppedHolderIsNamedAndAKilledOneLetsTheOtherGoOn) {
  const pid_t holder = spawn("hold", 0);
  for (int waited = 0; out(holder).empty() && waited < 10000; ++waited) usleep(1000);
  ASSERT_EQ(out(holder), "22\n") << out(holder, ".err");
  ASSERT_EQ(kill(holder, SIGSTOP), 0);

  const pid_t refused = spawn("scan", 1);
  EXPECT_EQ(status_of(refused), 1);
  const std::string pid = std::to_string(holder);
  EXPECT_NE(out(refused, ".err").find("the I2C adapter /dev/i2c-1 is in use: process " + pid +
                                      " (shared_adapter_, stopped) began an operation on it and has not ended it "
                                      "for 2 seconds. Let it go on (kill -CONT " + pid + ") or end it (kill " + pid +
                                      "), then try again"),
            std::string::npos)
      << out(refused, ".err");

  ASSERT_EQ(kill(holder, SIGKILL), 0);
  status_of(holder);
  const pid_t served = spawn("scan", 1);
  EXPECT_EQ(status_of(served), 0) << out(served, ".err");
  EXPECT_EQ(out(served), "11 22 33 44\n");
}

}  // namespace
}  // namespace korva::i2cdevtest
