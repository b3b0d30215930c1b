// Two programs on one virtual board at once, each scanning or writing through its
// own board control and the driver. Each operation reaches the bus whole, so
// every reading is exact however the two programs' operations fall; neither
// program fails, and the board comes out sound: its inputs as set, both
// converters answering, the next reading exact.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korva/automation/create.h"
#include "korva/control/korva_members.h"
#include "korva/sim/board.h"
#include "client_run.h"
#include "korva/testing/environment.h"

extern char** environ;

namespace korva::faults {
namespace {

namespace fs = std::filesystem;
namespace ka = korva::automation;
namespace dispid = korva::control::dispid;
using sim::Input;

constexpr int kRounds = 400;
constexpr std::uint8_t kSettings[4] = {11, 22, 33, 44};  // temp, light, r, v: none a default

struct Child {
  pid_t pid = 0;
  fs::path out;
};

Child spawn_client(const char* mode, const fs::path& folder, int rounds = kRounds) {
  Child c;
  c.out = folder / (std::string(mode) + ".out");
  c.pid = faults::spawn_client(TWO_PROGRAMS_CLIENT, mode, rounds, c.out);
  return c;
}

TEST(TwoPrograms, ScanningAndWritingAtOnceLeaveTheBoardSound) {
  korva::testing::isolate();
  korva::testing::register_control();
  sim::Board board = sim::Board::attach(888);
  board.reset();
  for (int i = 0; i < 4; ++i) board.set_input(static_cast<Input>(i), kSettings[i]);

  const fs::path folder = korva::testing::make_temp_folder("two-programs");
  Child scanner = spawn_client("scan", folder);
  Child writer = spawn_client("write", folder);
  for (const Child* c : {&scanner, &writer}) {
    int status = 0;
    ASSERT_EQ(waitpid(c->pid, &status, 0), c->pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c->out << ": status " << status;
  }

  // Every round of both programs came to an end with four (or two) readings.
  const auto scans = lines_of(scanner.out);
  const auto writes = lines_of(writer.out);
  ASSERT_EQ(scans.size(), static_cast<std::size_t>(kRounds));
  ASSERT_EQ(writes.size(), static_cast<std::size_t>(kRounds));
  int exact = 0;
  for (const auto& s : scans) {
    ASSERT_EQ(s.size(), 4u);
    bool all = true;
    for (int i = 0; i < 4; ++i) all = all && s[i] == kSettings[i];
    exact += all;
  }
  EXPECT_EQ(exact, kRounds) << "scans read exactly as set";
  for (const auto& w : writes) {
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1], kSettings[1]) << "the light input read after writing " << w[0];
  }

  // The board's memory is sound: its settings are untouched (a board made afresh
  // would have its defaults), and both converters answer a plain scan and write.
  sim::Board again = sim::Board::attach(888);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(again.input_setting(static_cast<Input>(i)), kSettings[i]) << i;
  ka::ControlHandle korva = ka::create_control(control::kProgId);
  korva->init_properties();
  EXPECT_TRUE(ka::to_boolean(korva->get(dispid::Online)));
  const ka::DispId channels[] = {dispid::Ch_Temp, dispid::Ch_Light, dispid::Ch_R, dispid::Ch_V};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ka::to_byte(korva->get(channels[i])), kSettings[i]) << i;
  korva->put(dispid::AnalogOutCh1, ka::Variant(std::uint8_t{77}));
  EXPECT_EQ(again.output(0), 77);
  EXPECT_TRUE(again.output_enabled(0));
}

// What `korvasim run -- korvactl ARGS...` printed on standard output and
// standard error, and its status: korvactl on the test's virtual board.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

ToolRun korvactl(const std::vector<std::string>& args, const fs::path& folder) {
  const fs::path out = folder / "korvactl.out", err = folder / "korvactl.err";
  std::vector<std::string> words{KORVASIM_EXE, "run", "--", KORVACTL_EXE};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ToolRun run;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream o(out), e(err);
  std::getline(o, run.out, '\0');
  std::getline(e, run.err, '\0');
  return run;
}

// A program stopped in the middle of an operation on the bus: another program
// is told after 2 seconds who holds the bus and what to do; once the holder is
// killed, the other goes on at once.
TEST(TwoPrograms, AStoppedHolderIsNamedAndAKilledOneLetsTheOtherGoOn) {
  korva::testing::isolate();
  korva::testing::register_control();
  sim::Board board = sim::Board::attach(888);
  board.reset();
  board.set_input(Input::Light, 22);
  const fs::path folder = korva::testing::make_temp_folder("held-bus");
  Child holder = spawn_client("hold", folder, 0);
  // Its reading, printed inside the operation, says it holds the bus.
  for (int waited = 0; fs::file_size(holder.out) == 0 && waited < 10000; ++waited) usleep(1000);
  ASSERT_EQ(lines_of(holder.out), (std::vector<std::vector<long>>{{22}}));
  ASSERT_EQ(kill(holder.pid, SIGSTOP), 0);

  const std::string pid = std::to_string(holder.pid);
  const ToolRun refused = korvactl({"read", "light"}, folder);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("the bus of the virtual board " + sim::board_name(888) + " is in use: process " + pid +
                             " (two_programs_cl, stopped) began an operation on it and has not ended it for 2 "
                             "seconds. Let it go on (kill -CONT " + pid + ") or end it (kill " + pid +
                             "), then try again"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.out, "");

  ASSERT_EQ(kill(holder.pid, SIGKILL), 0);
  ASSERT_EQ(waitpid(holder.pid, nullptr, 0), holder.pid);
  const ToolRun served = korvactl({"read", "light"}, folder);
  EXPECT_EQ(served.status, 0) << served.err;
  EXPECT_EQ(served.out, "light 22\n");
}

}  // namespace
}  // namespace korva::faults
