// Two programs on one parallel port (the fake ppdev node of fake_ppdev.cpp, with
// the virtual board plugged in), each scanning or writing through its own board
// control, the driver and the hardware libio.so: both are served, each claim of
// the port is one whole operation, and every reading is exact.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korva/sim/board.h"
#include "client_run.h"
#include "korva/testing/environment.h"

extern char** environ;

namespace korva::faults {
namespace {

namespace fs = std::filesystem;
using sim::Input;

constexpr int kRounds = 400;
constexpr std::uint8_t kSettings[4] = {11, 22, 33, 44};
// The port accesses of the control's two operations: a scan of chip 0
// (KORVA_Write, AD_Read, three AD_Next, AD_Last) and an output write (DA_Write).
constexpr long kScanAccesses = 505;
constexpr long kOutputAccesses = 228;

pid_t spawn_client(const char* mode, const fs::path& out, int count = kRounds) {
  const fs::path err = out.string() + ".err";
  return faults::spawn_client(SHARED_PORT_CLIENT, mode, count, out, &err);
}

// The virtual board plugged into the fake port parport0 at 888, its inputs at
// kSettings; the programs the test starts look there. Returns the test's folder.
fs::path board_on_a_port() {
  korva::testing::isolate();
  korva::testing::register_control();
  sim::Board board = sim::Board::attach(888);
  board.reset();
  for (int i = 0; i < 4; ++i) board.set_input(static_cast<Input>(i), kSettings[i]);
  const fs::path proc = korva::testing::make_temp_folder("proc");
  const fs::path dev = korva::testing::make_temp_folder("dev");
  fs::create_directories(proc / "parport0");
  std::ofstream(proc / "parport0" / "base-addr") << "888\t1912\n";
  std::ofstream(dev / "parport0") << "board 888\n";
  setenv("KORVA_PARPORT_PROC", proc.c_str(), 1);
  setenv("KORVA_PARPORT_DEV", dev.c_str(), 1);
  return korva::testing::make_temp_folder("shared-port");
}

std::string text_of(const fs::path& file) {
  std::ifstream in(file);
  std::string text;
  std::getline(in, text, '\0');
  return text;
}

TEST(SharedPort, TwoProgramsAreBothServedAndEachClaimIsOneWholeOperation) {
  const fs::path folder = board_on_a_port();
  setenv("KORVA_FAKE_PPDEV_LOG", (folder / "claims").c_str(), 1);

  const pid_t scanner = spawn_client("scan", folder / "scan.out");
  const pid_t writer = spawn_client("write", folder / "write.out");
  for (pid_t pid : {scanner, writer}) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  const auto scans = lines_of(folder / "scan.out");
  ASSERT_EQ(scans.size(), static_cast<std::size_t>(kRounds));
  for (const auto& s : scans) EXPECT_EQ(s, (std::vector<long>{11, 22, 33, 44}));
  const auto writes = lines_of(folder / "write.out");
  ASSERT_EQ(writes.size(), static_cast<std::size_t>(kRounds));
  for (const auto& w : writes) EXPECT_EQ(w.at(1), 22) << "the light input read after writing " << w.at(0);

  // Who held the port at each claim, and for how many accesses.
  std::map<long, std::map<long, int>> claims;  // pid -> accesses -> how many claims
  int turns = 0;
  long last = 0;
  for (const auto& c : lines_of(folder / "claims")) {
    ASSERT_EQ(c.size(), 2u);
    ++claims[c[0]][c[1]];
    turns += last != 0 && c[0] != last;
    last = c[0];
  }
  // The scanner reads four channels a round, a scan each.
  EXPECT_EQ(claims[scanner], (std::map<long, int>{{kScanAccesses, 4 * kRounds}}));
  EXPECT_EQ(claims[writer], (std::map<long, int>{{kOutputAccesses, kRounds}, {kScanAccesses, kRounds}}));
  EXPECT_EQ(claims.size(), 2u);
  EXPECT_GT(turns, 0) << "the two programs never had the port by turns";
  std::printf("the port went from one program to the other %d times\n", turns);
}

// A program stopped in the middle of an operation holds the port's claim: the
// other is told after 2 seconds who holds it and what to do; once the holder is
// killed, the other goes on at once.
TEST(SharedPort, AStoppedHolderIsNamedAndAKilledOneLetsTheOtherGoOn) {
  const fs::path folder = board_on_a_port();
  const pid_t holder = spawn_client("hold", folder / "hold.out", 0);
  for (int waited = 0; text_of(folder / "hold.out").empty() && waited < 10000; ++waited) usleep(1000);
  ASSERT_EQ(text_of(folder / "hold.out"), "22\n") << text_of(folder / "hold.out.err");
  ASSERT_EQ(kill(holder, SIGSTOP), 0);

  int status = 0;
  const pid_t refused = spawn_client("scan", folder / "refused.out", 1);
  ASSERT_EQ(waitpid(refused, &status, 0), refused);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  const std::string pid = std::to_string(holder);
  EXPECT_NE(text_of(folder / "refused.out.err")
                .find("the parallel port for 0x378 (" + fs::path(getenv("KORVA_PARPORT_DEV")).string() +
                      "/parport0) is in use: process " + pid +
                      " (shared_port_cli, stopped) began an operation on it and has not ended it for 2 seconds. "
                      "Let it go on (kill -CONT " + pid + ") or end it (kill " + pid + "), then try again"),
            std::string::npos)
      << text_of(folder / "refused.out.err");

  ASSERT_EQ(kill(holder, SIGKILL), 0);
  ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
  const pid_t served = spawn_client("scan", folder / "served.out", 1);
  ASSERT_EQ(waitpid(served, &status, 0), served);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text_of(folder / "served.out.err");
  EXPECT_EQ(text_of(folder / "served.out"), "11 22 33 44\n");
}

// A program that dies in the middle of an operation, killed or of a fault of
// its own (SIGSEGV), holding the port's claim and the user's bus: the next
// program reads at once (were the bus left held, it would be refused after 2
// seconds, status 1).
TEST(SharedPort, AHolderThatDiesInTheMiddleOfAnOperationLetsTheNextGoOn) {
  const fs::path folder = board_on_a_port();
  for (const int signal : {SIGKILL, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path held = folder / ("hold-" + std::to_string(signal) + ".out");
    const pid_t holder = spawn_client("hold", held, 0);
    for (int waited = 0; text_of(held).empty() && waited < 10000; ++waited) usleep(1000);
    ASSERT_EQ(text_of(held), "22\n") << text_of(held.string() + ".err");
    ASSERT_EQ(kill(holder, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    const fs::path served = folder / ("served-" + std::to_string(signal) + ".out");
    const pid_t next = spawn_client("scan", served, 1);
    ASSERT_EQ(waitpid(next, &status, 0), next);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text_of(served.string() + ".err");
    EXPECT_EQ(text_of(served), "11 22 33 44\n");
  }
}

// The user's bus memory of the port cut short (truncate) while a program scans
// through it: that program is told so at its next reading instead of being
// ended by SIGBUS with the port's claim and the board's bus in its hands, and
// the next program reads at once.
TEST(SharedPort, BusMemoryCutShortUnderAProgramIsAnErrorAndTheBoardStaysFree) {
  const fs::path folder = board_on_a_port();
  struct stat node {};
  ASSERT_EQ(stat((fs::path(getenv("KORVA_PARPORT_DEV")) / "parport0").c_str(), &node), 0);
  const fs::path memory = fs::path(getenv("XDG_RUNTIME_DIR")) /
                          ("korvalab-bus-" + std::to_string(node.st_dev) + "-" + std::to_string(node.st_ino));
  const fs::path scanned = folder / "cut.out";
  const pid_t scanner = spawn_client("scan", scanned, 100000);
  for (int waited = 0; text_of(scanned).empty() && waited < 10000; ++waited) usleep(1000);
  ASSERT_FALSE(text_of(scanned).empty()) << text_of(scanned.string() + ".err");
  ASSERT_EQ(truncate(memory.c_str(), 0), 0) << memory;
  int status = 0;
  ASSERT_EQ(waitpid(scanner, &status, 0), scanner);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  EXPECT_NE(text_of(scanned.string() + ".err")
                .find("the bus memory " + memory.string() +
                      " of the parallel port for 0x378 (" + fs::path(getenv("KORVA_PARPORT_DEV")).string() +
                      "/parport0) was cut short (as truncate does) while this program used it"),
            std::string::npos)
      << text_of(scanned.string() + ".err");
  const fs::path served = folder / "after-cut.out";
  const pid_t next = spawn_client("scan", served, 1);
  ASSERT_EQ(waitpid(next, &status, 0), next);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text_of(served.string() + ".err");
  EXPECT_EQ(text_of(served), "11 22 33 44\n");
}

// A port that another user's program holds claimed: the kernel would keep the
// claim waiting with no limit and no word. The program gives up after 2 seconds
// and names the other user's program that has the port open.
TEST(SharedPort, AClaimAnotherUsersProgramHoldsIsWaitedForTwoSecondsAndNamesIt) {
  const fs::path folder = board_on_a_port();
  const fs::path node = fs::path(getenv("KORVA_PARPORT_DEV")) / "parport0";
  std::ofstream(node) << "held\n";
  // The other user's program: it has the node open, and sleeps.
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    const int fd = ::open(node.c_str(), O_RDONLY);  // open across the exec
    if (fd < 0 || setgroups(0, nullptr) != 0 || setgid(65533) != 0 || setuid(65533) != 0) _exit(127);
    execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(100000);
  const auto start = std::chrono::steady_clock::now();
  const pid_t client = spawn_client("scan", folder / "refused.out", 1);
  int status = 0;
  while (waitpid(client, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(15))
    usleep(10000);
  const bool ended = waitpid(client, &status, WNOHANG) != 0 || WIFEXITED(status) || WIFSIGNALED(status);
  if (!ended) {
    kill(client, SIGKILL);
    waitpid(client, nullptr, 0);
  }
  kill(other, SIGKILL);
  int other_status = 0;
  waitpid(other, &other_status, 0);
  if (WIFEXITED(other_status) && WEXITSTATUS(other_status) == 127) GTEST_SKIP() << "cannot become another user";
  ASSERT_TRUE(ended) << "the claim was waited for without limit";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  const std::string said = text_of(folder / "refused.out.err");
  EXPECT_NE(said.find("the parallel port for 0x378 (control register 0x37A) is in use: " + node.string() +
                      " is claimed by another user's program or a driver and has not been given up for 2 seconds; "
                      "process " + std::to_string(other) + " (sleep, "),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("uid 65533 has it open (it must finish its operation or end)"), std::string::npos) << said;
}

}  // namespace
}  // namespace korva::faults
