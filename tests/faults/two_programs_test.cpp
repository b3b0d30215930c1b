// Two programs on one virtual board at once, each scanning or writing through its
// own board control and the driver. Their transactions interleave on the bus as
// they would on a real port, so readings taken while the other program is busy
// can be wrong; but neither program fails, and the board comes out sound: its
// inputs as set, both converters answering, the next reading exact.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korva/automation/create.h"
#include "korva/control/korva_members.h"
#include "korva/sim/board.h"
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

Child spawn_client(const char* mode, const fs::path& folder) {
  Child c;
  c.out = folder / (std::string(mode) + ".out");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string rounds = std::to_string(kRounds);
  std::string program = TWO_PROGRAMS_CLIENT, m = mode;
  char* argv[] = {program.data(), m.data(), const_cast<char*>(rounds.c_str()), nullptr};
  EXPECT_EQ(posix_spawn(&c.pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return c;
}

std::vector<std::vector<int>> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::vector<int>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<int> values;
    for (int v; words >> v;) values.push_back(v);
    lines.push_back(values);
  }
  return lines;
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
  // What interleaved transactions give is reported, not judged: it depends on how
  // the two programs' port accesses happened to fall.
  std::printf("scans read exactly as set: %d of %d\n", exact, kRounds);
  RecordProperty("exact_scans", exact);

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

}  // namespace
}  // namespace korva::faults
