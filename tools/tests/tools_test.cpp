// korvactl and korva-regsvr as a user meets them: exit status and output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

#include "korva/automation/create.h"
#include "korva/automation/registry.h"
#include "korva/control/korva_members.h"
#include "korva/testing/environment.h"
#include "korva/tools/command_line.h"
#include "run_program.h"
#include "korva/sim/board.h"

namespace fs = std::filesystem;
namespace ka = korva::automation;
using korva::testing::run_program;

namespace {

const fs::path kKorvactl = KORVA_KORVACTL;
const fs::path kRegsvr = KORVA_REGSVR;
// A watch row's time: ISO 8601 local time, milliseconds, no UTC offset; then
// t_s, the seconds since the first sample (0 on the first row).
const std::string kTime = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})";
const std::string kFirstRow = kTime + ",0";
const std::string kTimes = kTime + R"(,\d+(\.\d{1,3})?)";

// Registers a copy of the control that finds no driver: every command that
// reaches the driver would fail with run-time error 53.
void register_control_without_driver() {
  const auto folder = korva::testing::make_temp_folder("no-driver");
  fs::copy_file(KORVA_SOLO_CONTROL, folder / "libKorvalab.so");
  korva::testing::register_control(folder / "libKorvalab.so");
}

TEST(Korvactl, Help) {
  korva::testing::isolate();
  auto help = run_program(kKorvactl, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("korvactl [--port ADDR] watch"), std::string::npos);
}

// --version names korvactl's own version, the registered control's record and the
// record of the driver that control would load, with the files they are in.
TEST(Korvactl, VersionNamesTheControlAndItsDriver) {
  const fs::path root = korva::testing::isolate();
  auto unregistered = run_program(kKorvactl, {"--version"});
  EXPECT_EQ(unregistered.status, 0);
  EXPECT_EQ(unregistered.out, "korvactl " KORVA_VERSION "\nboard control: not registered (no records in " +
                                  (root / "data/korvalab").string() + ", " + (root / "machine/korvalab").string() +
                                  ")\nbus driver: libKorva_i2c.so is looked for where the board control is\n");

  korva::testing::register_control();
  auto version = run_program(kKorvactl, {"--version"});
  EXPECT_EQ(version.status, 0);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(version.out, m,
                               std::regex("korvactl " KORVA_VERSION "\n"
                                          "board control (\\S+): KorvalabOCX 1\\.00\\.0001 \\(.*\\)\n"
                                          "board control records: (\\S+) \\(this user's own\\)\n"
                                          "bus driver (\\S+): FileVersion 1\\.15\\.9\\.0, ProductVersion 1\\.0\\.0\\.0\n")))
      << version.out;
  EXPECT_TRUE(fs::equivalent(m[1].str(), korva::testing::control_library())) << m[1];
  EXPECT_EQ(m[2].str(), (root / "data/korvalab").string());
  EXPECT_TRUE(fs::equivalent(m[3].str(), KORVA_DRIVER)) << m[3];

  register_control_without_driver();
  auto no_driver = run_program(kKorvactl, {"--version"});
  EXPECT_EQ(no_driver.status, 0);
  EXPECT_NE(no_driver.out.find("bus driver: libKorva_i2c.so not found where the board control looks for it\n"),
            std::string::npos)
      << no_driver.out;
}

// The control's own message, then korvactl's, which names the value refused.
std::string refused_port(const std::string& port) {
  return "Error Parallel Port Address\nkorvactl: --port '" + port +
         "' refused: the board control takes the port addresses 888, 956 and 632 (&H378, &H3BC, &H278)\n";
}

TEST(Korvactl, RefusedPortIsStatusTwoWithTheControlsMessage) {
  korva::testing::isolate();
  register_control_without_driver();
  for (const char* port : {"889", "abc", "888.5", ""}) {
    auto o = run_program(kKorvactl, {"--port", port, "read", "light"});
    EXPECT_EQ(o.status, 2) << port << o.err;
    EXPECT_EQ(o.err, refused_port(port)) << port;
    EXPECT_EQ(o.out, "");
  }
}

TEST(Korvactl, RuntimeErrorsAreStatusOneWithNumberAndDescription) {
  korva::testing::isolate();
  auto unregistered = run_program(kKorvactl, {"online"});
  EXPECT_EQ(unregistered.status, 1);
  EXPECT_NE(unregistered.err.find("run-time error 429"), std::string::npos) << unregistered.err;
  EXPECT_NE(unregistered.err.find("korva-regsvr"), std::string::npos) << unregistered.err;

  register_control_without_driver();
  // An Overflow names the range the output takes.
  auto overflow = run_program(kKorvactl, {"--port", "&H3BC", "write", "out1", "300"});
  EXPECT_EQ(overflow.status, 1);
  EXPECT_EQ(overflow.err, "korvactl: run-time error 6: Overflow: out1 takes a count from 0 to 255, not '300'\n");
  auto below = run_program(kKorvactl, {"write", "out2", "-1"});
  EXPECT_EQ(below.status, 1);
  EXPECT_EQ(below.err, "korvactl: run-time error 6: Overflow: out2 takes a count from 0 to 255, not '-1'\n");

  auto no_driver = run_program(kKorvactl, {"read", "temp"});
  EXPECT_EQ(no_driver.status, 1);
  EXPECT_NE(no_driver.err.find("run-time error 53: File not found: libKorva_i2c.so"), std::string::npos)
      << no_driver.err;
  EXPECT_EQ(no_driver.out, "");
}

TEST(Korvactl, BadCommandLinesAreRefusedBeforeAnythingRuns) {
  korva::testing::isolate();  // nothing registered: a command that ran would give 429
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"read", "lite"},
      {"write", "out3", "1"},
      {"write", "out1"},
      {"online", "now"},
      {"watch", "--interval", "-1"},
      {"watch", "--count", "0"},
      {"watch", "--interval", "0x1"},
      {"watch", "--interval", "1 "},
      {"--port"},
      {"--verbose", "read"},
      {"erase"},
      {"read", "--header"},
      {"online", "--volts"},
      {"watch", "--header=yes"},
      {"watch", "--count"},
      {"ports", "0x378"},
      {"ports", "--header"},
      {"read", "--decimal-comma"},
      // A count that is not a whole number: the control would round 2.5 to 2
      // and take True as 255.
      {"write", "out1", "2.5"},
      {"write", "out2", "1e2"},
      {"write", "out1", "True"},
      {"write", "out1", "&H"},
      {"write", "out1", ""},
      {"write", "out1", "-"},
  };
  for (const auto& args : cases) {
    auto o = run_program(kKorvactl, args);
    std::string line;
    for (const auto& a : args) line += a + " ";
    EXPECT_EQ(o.status, 64) << line << o.err;
    EXPECT_NE(o.err.find("korvactl --help"), std::string::npos) << line;
  }
  EXPECT_EQ(run_program(kKorvactl, {"write", "out1", "2.5"}).err,
            "korvactl: write out1 takes a whole number from 0 to 255, not '2.5'\nTry 'korvactl --help'.\n");
}

// The number a command line's seconds and rates are read with: a plain decimal
// number and nothing else, whatever the locale.
TEST(Korvactl, ANumberOnTheCommandLineIsAPlainDecimalOne) {
  const std::pair<const char*, std::optional<double>> rows[] = {
      {"2.5", 2.5},     {"-0.5", -0.5},   {"1e3", 1000.0},   {".5", 0.5},      {"0", 0.0},
      {"86400", 86400.0}, {"", {}},       {" 1", {}},        {"1 ", {}},       {"+1", {}},
      {"0x10", {}},     {"inf", {}},      {"-inf", {}},      {"nan", {}},      {"1e999", {}},
      {"1,5", {}},      {"5x", {}},       {"-", {}},         {"e3", {}},
  };
  for (const auto& [text, value] : rows) EXPECT_EQ(korva::tools::decimal_number(text), value) << "'" << text << "'";
}

// The ends of the ranges a watch's interval is said to take are taken: with no
// board registered, korvactl gets past its command line and fails at the board
// (a line refused would be the usage status 64).
TEST(Korvactl, TheEndsOfTheIntervalsRangeAreTaken) {
  korva::testing::isolate();
  for (const char* seconds : {"0", "86400"}) {
    auto o = run_program(kKorvactl, {"watch", "--interval", seconds, "--count", "1"});
    EXPECT_NE(o.status, 64) << seconds << ": " << o.err;
    EXPECT_EQ(o.err.find("korvactl --help"), std::string::npos) << seconds << ": " << o.err;
  }
}

// Which device each port address reaches is said for all three, whatever this
// machine has (the lookup itself is tested against fake trees in platform/portio).
TEST(Korvactl, PortsNamesWhereEachPortAddressGoes) {
  korva::testing::isolate();
  auto o = run_program(kKorvactl, {"ports"});
  EXPECT_EQ(o.status, 0) << o.err;
  std::istringstream lines(o.out);
  std::vector<std::string> bases;
  for (std::string line; std::getline(lines, line);) bases.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(bases, (std::vector<std::string>{"0x378", "0x278", "0x3BC"})) << o.out;
}

TEST(Korvactl, DrivesTheVirtualBoardThroughKorvasim) {
  korva::testing::isolate();
  korva::testing::register_control();
  const fs::path korvasim = KORVA_KORVASIM;
  ASSERT_EQ(run_program(korvasim, {"set", "light", "200"}).status, 0);
  auto read = run_program(korvasim, {"run", "--", kKorvactl.string(), "read", "light"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "light 200\n");

  auto write = run_program(korvasim, {"run", "--", kKorvactl.string(), "write", "out2", "77"});
  EXPECT_EQ(write.status, 0) << write.err;
  EXPECT_EQ(korva::sim::Board::attach(888).output(1), 77);

  ASSERT_EQ(run_program(korvasim, {"set", "temp", "31"}).status, 0);
  auto watch = run_program(korvasim, {"run", "--", kKorvactl.string(), "watch", "--interval", "0", "--count", "2",
                                      "temp", "light"});
  EXPECT_EQ(watch.status, 0) << watch.err;
  const std::regex two_samples(kFirstRow + std::string(R"(,31,200\n)") + kTimes + R"(,31,200\n)");
  EXPECT_TRUE(std::regex_match(watch.out, two_samples)) << watch.out;

  auto online = run_program(korvasim, {"run", "--", kKorvactl.string(), "online"});
  EXPECT_EQ(online.out, "true\n");
}

// The bus driver the control loads and the port service the driver needs are
// checked as the control is: a copy that its group may replace (a setgid folder
// of a lab group, drwxrwsr-x) is refused with the reason, and nothing of it runs;
// the same copies in a folder only the user may write read the virtual board.
TEST(Korvactl, RefusesADriverOrPortServiceItsGroupCouldReplace) {
  korva::testing::isolate();
  ASSERT_EQ(run_program(KORVA_KORVASIM, {"set", "light", "200"}).status, 0);
  const auto control = korva::testing::make_temp_folder("checked-control");
  fs::copy_file(KORVA_SOLO_CONTROL, control / "libKorvalab.so");
  korva::testing::register_control(control / "libKorvalab.so");
  struct Case {
    const char* what;
    const char* driver_folder;  // where the driver lies: nullptr beside the control
    mode_t mode;                // of the folder of the driver (or of the port service)
    const char* says;           // nullptr: reads the board
  };
  const Case cases[] = {
      {"both where only the user may write", "ours", 0755, nullptr},
      {"the port service in a group's folder", nullptr, 02775, "its folder {} may be written by its group"},
      {"the driver in a group's folder", "lab", 02775, "its folder {} may be written by its group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Found first on LD_LIBRARY_PATH, as a launcher puts them.
    const auto overwrite = fs::copy_options::overwrite_existing;
    const auto folder =
        korva::testing::make_temp_folder(std::string("lib-") + (c.driver_folder ? c.driver_folder : "io"));
    fs::copy_file(c.driver_folder ? KORVA_DRIVER : KORVA_VIRTUAL_IO,
                  folder / (c.driver_folder ? "libKorva_i2c.so" : "libio.so"), overwrite);
    if (!c.driver_folder) fs::copy_file(KORVA_DRIVER, control / "libKorva_i2c.so", overwrite);
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    const std::string path = folder.string() + ":" + fs::path(KORVA_VIRTUAL_IO).parent_path().string();
    setenv("LD_LIBRARY_PATH", path.c_str(), 1);
    const auto read = run_program(kKorvactl, {"read", "light"});
    unsetenv("LD_LIBRARY_PATH");
    if (c.says == nullptr) {
      EXPECT_EQ(read.status, 0) << read.err;
      EXPECT_EQ(read.out, "light 200\n");
    } else {
      std::string says = c.says;
      says.replace(says.find("{}"), 2, folder.string());
      EXPECT_EQ(read.status, 1);
      EXPECT_EQ(read.out, "");
      EXPECT_NE(read.err.find("refused to load " + folder.string()), std::string::npos) << read.err;
      EXPECT_NE(read.err.find(says), std::string::npos) << read.err;
    }
    fs::remove(control / "libKorva_i2c.so");
  }
}

// Each channel name reads its own input: with all eight inputs at distinct
// counts, `read NAME`, the eight lines of a bare `read` and the columns of a
// `watch` row each give the count of the input the name stands for.
TEST(Korvactl, EachChannelNameReadsItsOwnInput) {
  korva::testing::isolate();
  korva::testing::register_control();
  const std::string korvasim = KORVA_KORVASIM, korvactl = kKorvactl.string();
  struct Channel {
    const char* name;
    korva::sim::Input input;
    int count;
  };
  using korva::sim::Input;
  const Channel channels[] = {{"temp", Input::Temp, 11}, {"light", Input::Light, 22}, {"r", Input::R, 33},
                              {"v", Input::V, 44},       {"ext1", Input::Ext1, 55},   {"ext2", Input::Ext2, 66},
                              {"ext3", Input::Ext3, 77}, {"ext4", Input::Ext4, 88}};
  auto board = korva::sim::Board::attach(888);
  for (const Channel& c : channels) board.set_input(c.input, static_cast<std::uint8_t>(c.count));

  std::string all_lines, row;
  std::vector<std::string> watch = {"run", "--", korvactl, "watch", "--interval", "0", "--count", "1"};
  for (const Channel& c : channels) {
    const std::string line = std::string(c.name) + " " + std::to_string(c.count) + "\n";
    const auto one = run_program(korvasim, {"run", "--", korvactl, "read", c.name});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, line) << "read " << c.name;
    all_lines += line;
    // The watch names the channels backwards, so a column in the wrong place shows.
    watch.insert(watch.begin() + 8, c.name);
    row = "," + std::to_string(c.count) + row;
  }
  const auto all = run_program(korvasim, {"run", "--", korvactl, "read"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out, all_lines);

  const auto sample = run_program(korvasim, watch);
  EXPECT_EQ(sample.status, 0) << sample.err;
  EXPECT_TRUE(std::regex_match(sample.out, std::regex(kFirstRow + row + "\n")))
      << sample.out;
}

// The address reaches the control's port address property as typed, in either
// option form: the forms it reads as 888, 956 or 632 drive the board there, any
// other is refused with the control's own message.
TEST(Korvactl, PortAddressInEitherFormGoesToTheControl) {
  korva::testing::isolate();
  korva::testing::register_control();
  const std::string korvasim = KORVA_KORVASIM;
  struct Case {
    std::vector<std::string> port_option;
    const char* board;  // the port korvasim serves
    int status;
  };
  const Case cases[] = {
      {{"--port=956"}, "956", 0},  {{"--port", "956"}, "956", 0},     {{"--port=&H278"}, "632", 0},
      {{"--port= 888 "}, "888", 0}, {{"--port", "&h378"}, "888", 0},  {{"--port=0x378"}, "888", 0},
      {{"--port", "0X3bc"}, "956", 0},  {{"--port=0x379"}, "888", 2},
      {{"--port="}, "888", 2},      {{"--port=956"}, "888", 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--port", c.board, "run", "--", kKorvactl.string()};
    args.insert(args.end(), c.port_option.begin(), c.port_option.end());
    args.insert(args.end(), {"read", "light"});
    const auto o = run_program(korvasim, args);
    SCOPED_TRACE(c.port_option.back() + " on the board at " + c.board);
    EXPECT_EQ(o.status, c.status) << o.err;
    if (c.status == 0) {
      EXPECT_EQ(o.out, "light 221\n");
    } else if (c.status == 2) {
      EXPECT_EQ(o.err, refused_port(c.port_option.back().substr(7)));
    } else {
      EXPECT_NE(o.err.find("no parallel port at I/O address 0x3BE"), std::string::npos) << o.err;
    }
  }
}

// watch --header names the columns first, --volts adds each channel in volts
// ("0.0###": a half away from zero), wherever the options stand.
TEST(Korvactl, WatchHeaderAndVoltsColumns) {
  korva::testing::isolate();
  korva::testing::register_control();
  auto board = korva::sim::Board::attach(888);
  board.set_input(korva::sim::Input::Temp, 8);     // 0.15625 V
  board.set_input(korva::sim::Input::Light, 255);  // 4.98046875 V
  board.set_input(korva::sim::Input::R, 0);
  struct Case {
    std::vector<std::string> options;
    std::string header;  // empty: none
    std::string row;
  };
  const Case cases[] = {
      {{}, "", ",8,255,0"},
      {{"--header"}, "time,t_s,temp,light,r\n", ",8,255,0"},
      {{"--volts"}, "", ",8,255,0,0\\.1563,4\\.9805,0\\.0"},
      {{"--volts", "--header"}, "time,t_s,temp,light,r,temp_V,light_V,r_V\n", ",8,255,0,0\\.1563,4\\.9805,0\\.0"},
      {{"--decimal-comma", "--volts", "--header"}, "time;t_s;temp;light;r;temp_V;light_V;r_V\n",
       ";8;255;0;\"0,1563\";\"4,9805\";\"0,0\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"run", "--", kKorvactl.string(), "watch", "--count", "1", "temp", "light"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("r");  // a name after the options
    const auto o = run_program(KORVA_KORVASIM, args);
    SCOPED_TRACE(c.header);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.substr(0, c.header.size()), c.header);
    const std::string first = c.row[0] == ';' ? kTime + ";0" : kFirstRow;
    EXPECT_TRUE(std::regex_match(o.out.substr(c.header.size()), std::regex(first + c.row + "\n"))) << o.out;
  }
}

// online says true or false and tells it by its exit status too.
TEST(Korvactl, OnlineExitsZeroOnlyWhenAConverterAnswers) {
  korva::testing::isolate();
  korva::testing::register_control();
  struct Case {
    bool chip0_absent, chip1_absent;
    int status;
    const char* out;
  };
  const Case cases[] = {
      {false, false, 0, "true\n"}, {true, false, 0, "true\n"}, {false, true, 0, "true\n"}, {true, true, 1, "false\n"}};
  auto board = korva::sim::Board::attach(888);
  for (const Case& c : cases) {
    board.set_absent(0, c.chip0_absent);
    board.set_absent(1, c.chip1_absent);
    const auto o = run_program(KORVA_KORVASIM, {"run", "--", kKorvactl.string(), "online"});
    EXPECT_EQ(o.status, c.status) << c.chip0_absent << c.chip1_absent << o.err;
    EXPECT_EQ(o.out, c.out);
  }
}

// -h, "--" and options after the command, in korvactl and korva-regsvr.
TEST(Korvactl, HelpDashDashAndOptionsAfterTheCommand) {
  korva::testing::isolate();
  korva::testing::register_control();
  for (const fs::path& tool : {kKorvactl, kRegsvr}) {
    for (const std::vector<std::string>& help : {std::vector<std::string>{"-h"}, {"--help"}}) {
      const auto o = run_program(tool, help);
      EXPECT_EQ(o.status, 0) << tool;
      EXPECT_EQ(o.out.rfind("Usage: " + tool.filename().string(), 0), 0u) << o.out;
    }
  }
  korva::sim::Board::attach(956).set_input(korva::sim::Input::Ext1, 12);
  const std::string korvactl = kKorvactl.string();
  const auto after = run_program(KORVA_KORVASIM, {"--port", "956", "run", "--", korvactl, "read", "ext1", "--port", "956"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out, "ext1 12\n");
  const auto dashdash = run_program(KORVA_KORVASIM, {"run", "--", korvactl, "--", "write", "out2", "9"});
  EXPECT_EQ(dashdash.status, 0) << dashdash.err;
  EXPECT_EQ(korva::sim::Board::attach(888).output(1), 9);
  const auto regsvr = run_program(kRegsvr, {"--", korva::testing::control_library().string()});
  EXPECT_EQ(regsvr.status, 0) << regsvr.err;
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--bogus", "x.so"}, {"a.so", "b.so"}, {"-u"}, {"-x"}}) {
    const auto o = run_program(kRegsvr, bad);
    EXPECT_EQ(o.status, 64) << bad.front();
    EXPECT_NE(o.err.find("korva-regsvr --help"), std::string::npos) << o.err;
  }
}

// The last time step of a trace: one past the last port access.
unsigned long last_step(const fs::path& trace) {
  const std::string vcd = korva::testing::slurp(trace);
  const auto hash = vcd.rfind('#');
  return hash == std::string::npos ? 0 : std::stoul(vcd.substr(hash + 1));
}

// Starts `args` (the program first) in a process group of its own, as a shell
// starts a job, with its standard output into a pipe whose reading end is
// out[0]; its process id, or -1.
pid_t spawn_into_pipe(std::vector<std::string> args, int out[2]) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(out[1]);
  return pid;
}

// `korvactl watch` stopped as a user stops it, from the terminal (SIGINT to the
// whole process group) or with kill (SIGTERM to korvasim, or to korvactl itself
// when korvasim has exec'd it): it ends after the sample in progress with status
// 0, its last line whole and the trace complete.
TEST(Korvactl, WatchEndsCleanlyOnSigintAndSigterm) {
  const fs::path folder = korva::testing::isolate();
  korva::testing::register_control();
  const std::string korvasim = KORVA_KORVASIM, korvactl = kKorvactl.string();
  const fs::path one = folder / "one.vcd";
  ASSERT_EQ(run_program(korvasim, {"run", "--trace", one.string(), "--", korvactl, "read", "light"}).status, 0);
  const unsigned long per_sample = last_step(one) - 1;
  ASSERT_GT(per_sample, 0u);

  struct Case {
    const char* what;
    int signal;
    bool to_group;
    bool traced;
  };
  const Case cases[] = {
      {"Ctrl-C in the terminal", SIGINT, true, true},
      {"kill of korvasim", SIGTERM, false, true},
      {"kill of korvactl", SIGTERM, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path trace = folder / "watch.vcd";
    std::vector<std::string> args = {korvasim, "run"};
    if (c.traced) args.insert(args.end(), {"--trace", trace.string()});
    args.insert(args.end(), {"--", korvactl, "watch", "--interval", "0.01", "light"});
    int out[2];
    const pid_t pid = spawn_into_pipe(args, out);
    ASSERT_GT(pid, 0);

    // Once the first sample is out, the watch is in its loop.
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while (text.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    ASSERT_NE(text.find('\n'), std::string::npos) << "no sample";
    kill(c.to_group ? -pid : pid, c.signal);
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::regex samples("(" + kTimes + R"(,\d+\n)+)");
    EXPECT_TRUE(std::regex_match(text, samples)) << text;
    if (c.traced) {
      const auto lines = static_cast<unsigned long>(std::count(text.begin(), text.end(), '\n'));
      EXPECT_EQ(last_step(trace), per_sample * lines + 1) << "every sample's accesses, and the step after";
    }
  }
}

TEST(KorvaRegsvr, RegistersAndUnregisters) {
  const fs::path data = korva::testing::isolate() / "data";
  const auto library = korva::testing::control_library();
  auto reg = run_program(kRegsvr, {library.string()});
  EXPECT_EQ(reg.status, 0) << reg.err;
  const auto rec = ka::find_class(korva::control::kProgId);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->library, fs::absolute(library).lexically_normal());
  auto unreg = run_program(kRegsvr, {"-u", library.string()});
  EXPECT_EQ(unreg.status, 0) << unreg.err;
  EXPECT_FALSE(ka::find_class(korva::control::kProgId));
  EXPECT_FALSE(fs::exists(data / "korvalab"));
}

// Copy A registered, then this build's control B: unregistering A leaves B's
// registration whole, says so, and unregistering B then removes it.
TEST(KorvaRegsvr, UnregisteringACopyLeavesTheRegistrationOfAnother) {
  const fs::path data = korva::testing::isolate() / "data";
  const fs::path copy = korva::testing::make_temp_folder("copy") / "libKorvalab.so";
  fs::copy_file(korva::testing::control_library(), copy);
  const auto build = fs::absolute(korva::testing::control_library()).lexically_normal();
  ASSERT_EQ(run_program(kRegsvr, {copy.string()}).status, 0);
  ASSERT_EQ(run_program(kRegsvr, {build.string()}).status, 0);

  auto unreg_copy = run_program(kRegsvr, {"-u", copy.string()});
  EXPECT_EQ(unreg_copy.status, 0) << unreg_copy.err;
  EXPECT_NE(unreg_copy.out.find("Left as it is, not registered from this library: class Korva"), std::string::npos)
      << unreg_copy.out;
  EXPECT_NE(unreg_copy.out.find("is registered from " + build.string()), std::string::npos) << unreg_copy.out;
  EXPECT_NE(unreg_copy.out.find("Nothing removed"), std::string::npos) << unreg_copy.out;
  const auto rec = ka::find_class(korva::control::kProgId);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->library, build);
  EXPECT_NO_THROW(ka::create_control(korva::control::kProgId));

  auto unreg_build = run_program(kRegsvr, {"-u", build.string()});
  EXPECT_EQ(unreg_build.status, 0) << unreg_build.err;
  EXPECT_EQ(unreg_build.out, "Unregistered " + build.string() + " from " + (data / "korvalab").string() + "\n");
  EXPECT_FALSE(fs::exists(data / "korvalab"));
  auto again = run_program(kRegsvr, {"-u", build.string()});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("Nothing to remove"), std::string::npos) << again.out;
}

TEST(KorvaRegsvr, RefusesWhatItCannotRegister) {
  korva::testing::isolate();
  auto missing = run_program(kRegsvr, {"/nonexistent/libKorvalab.so"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("/nonexistent/libKorvalab.so"), std::string::npos) << missing.err;
  auto not_control = run_program(kRegsvr, {KORVA_AUTOMATION_LIBRARY});
  EXPECT_EQ(not_control.status, 1);
  EXPECT_NE(not_control.err.find("DllRegisterServer"), std::string::npos) << not_control.err;
  EXPECT_EQ(run_program(kRegsvr, {}).status, 64);
}

// Runs a tool with its standard output on `out` (a file or device to open, or
// none: closed), its standard error collected, and at most `limit` bytes to any
// file it writes (as a shell's ulimit -f makes it: SIGXFSZ as the kernel sends it,
// which the tool itself is to ignore). A tool still running after 20 seconds is
// killed: status -1.
korva::testing::Outcome run_with_output(const std::vector<std::string>& args, const std::optional<std::string>& out,
                                             rlim_t limit = RLIM_INFINITY) {
  // Standard error through a pipe, which no file-size limit holds.
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return {};
  std::vector<std::string> strings = args;
  std::vector<char*> argv;
  for (auto& a : strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(err[1], 2);
    if (out) {
      const int o = open(out->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
    } else {
      close(1);
    }
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit l{limit, limit};
    setrlimit(RLIMIT_FSIZE, &l);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  korva::testing::Outcome o;
  const auto drain = [&] {
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) o.err.append(buffer, static_cast<std::size_t>(n));
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    drain();
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      drain();
      close(err[0]);
      return o;  // status -1: it ran on
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  drain();
  close(err[0]);
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (out && fs::is_regular_file(*out)) o.out = korva::testing::slurp(*out);
  return o;
}

// Output that cannot be written is an error: a full device, a full disk (a
// file-size limit), a closed standard output. The tool says so on standard error
// and ends with status 1; an unbounded watch stops at the first failed line.
TEST(Korvactl, OutputThatCannotBeWrittenIsStatusOneAndSaidOnStandardError) {
  const fs::path folder = korva::testing::isolate();
  korva::testing::register_control();
  const std::string korvasim = KORVA_KORVASIM, korvactl = kKorvactl.string();
  const std::string log = (folder / "log.csv").string();
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> out;
    rlim_t limit;
    int status;
    const char* says;  // on standard error; empty for nothing
  };
  const char* full = "cannot write to standard output: No space left on device";
  const Case cases[] = {
      {{korvasim, "run", "--", korvactl, "read"}, "/dev/full", RLIM_INFINITY, 1, full},
      {{korvasim, "run", "--", korvactl, "read", "light"}, "/dev/full", RLIM_INFINITY, 1, full},
      {{korvasim, "run", "--", korvactl, "online"}, "/dev/full", RLIM_INFINITY, 1, full},
      {{korvasim, "run", "--", korvactl, "watch", "--interval", "0", "--count", "3"}, "/dev/full", RLIM_INFINITY, 1,
       full},
      {{korvasim, "run", "--", korvactl, "watch", "--interval", "0.01"}, "/dev/full", RLIM_INFINITY, 1, full},
      {{korvasim, "run", "--", korvactl, "watch", "--interval", "0", "--header"}, log, 1024, 1,
       "cannot write to standard output: File too large"},
      {{korvasim, "run", "--", korvactl, "read"}, std::nullopt, RLIM_INFINITY, 1,
       "cannot write to standard output: Bad file descriptor"},
      {{korvasim, "run", "--", korvactl, "write", "out1", "5"}, std::nullopt, RLIM_INFINITY, 0, ""},
      {{korvactl, "--version"}, "/dev/full", RLIM_INFINITY, 1, full},
      {{korvasim, "get", "light"}, "/dev/full", RLIM_INFINITY, 1, full},
      {{korvasim, "show"}, "/dev/full", RLIM_INFINITY, 1, full},
      {{korvasim, "--help"}, "/dev/full", RLIM_INFINITY, 1, full},
      {{kRegsvr.string(), korva::testing::control_library().string()}, "/dev/full", RLIM_INFINITY, 1, full},
      {{kRegsvr.string(), "--help"}, "/dev/full", RLIM_INFINITY, 1, full},
      {{KORVA_KORVALAB, "--list"}, "/dev/full", RLIM_INFINITY, 1, full},
      {{KORVA_KORVALAB, "--help"}, "/dev/full", RLIM_INFINITY, 1, full},
      {{KORVA_KORVALAB, "--board"}, std::nullopt, RLIM_INFINITY, 1,
       "cannot write to standard output: Bad file descriptor"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += fs::path(a).filename().string() + " ";
    SCOPED_TRACE(line + "> " + c.out.value_or("(closed)"));
    const auto o = run_with_output(c.args, c.out, c.limit);
    EXPECT_EQ(o.status, c.status) << o.err;
    if (*c.says != '\0') {
      EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    } else {
      EXPECT_EQ(o.err, "");
    }
    if (c.limit != RLIM_INFINITY) {
      // Whole lines up to the limit, then nothing more: the watch stopped there.
      EXPECT_LE(o.out.size(), c.limit);
      EXPECT_EQ(o.out.rfind("time,t_s,temp,light,r,v,ext1,ext2,ext3,ext4\n", 0), 0u) << o.out;
      EXPECT_EQ(o.out.back(), '\n') << "the watch stopped in the middle of a line";
    }
  }
}

// The panel's --help is told with no display at all, and follows the output rule
// of the other tools.
TEST(Tools, ThePanelsHelpNeedsNoDisplay) {
  korva::testing::isolate();
  const fs::path panel = fs::path(KORVA_KORVASIM).parent_path() / "korvasim-panel";
  if (!fs::exists(panel)) GTEST_SKIP() << "built without the Qt parts: there is no korvasim-panel";
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
  const auto help = run_program(panel, {"--help"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.out.rfind("Usage: ", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--port <ADDRESS>"), std::string::npos) << help.out;
  const auto full = run_with_output({panel.string(), "--help"}, "/dev/full", RLIM_INFINITY);
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("korvasim-panel: cannot write to standard output: No space left on device"),
            std::string::npos)
      << full.err;
}

// Under a file-size limit (ulimit -f) every tool meets the limit as a write that
// fails, never as SIGXFSZ, which would end it with status 153 and without a word:
// the tools that check their output say "File too large" and end with status 1.
TEST(Tools, AFileSizeLimitIsAFailedWriteNeverASignal) {
  const fs::path folder = korva::testing::isolate();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);  // the panel's --help, with no display
  const std::string out = (folder / "out.txt").string();
  const std::string panel = (fs::path(KORVA_KORVASIM).parent_path() / "korvasim-panel").string();
  struct Case {
    std::vector<std::string> args;
    const char* says;  // on standard error; nullptr where the tool does not check its output
  };
  const char* too_large = "cannot write to standard output: File too large";
  const Case cases[] = {
      {{kKorvactl.string(), "--help"}, too_large},
      {{KORVA_KORVASIM, "--help"}, too_large},
      {{kRegsvr.string(), "--help"}, too_large},
      {{KORVA_KORVALAB, "--help"}, nullptr},
      {{panel, "--help"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fs::path(c.args[0]).filename().string());
    const auto o = run_with_output(c.args, out, 0);
    EXPECT_NE(o.status, 128 + SIGXFSZ) << "ended by SIGXFSZ";
    EXPECT_GE(o.status, 0) << "still running after 20 seconds";
    if (c.says != nullptr) {
      EXPECT_EQ(o.status, 1) << o.err;
      EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
  }
}

// Milliseconds since midnight of a watch line's time stamp.
long long line_time_ms(const std::string& line) {
  const int h = std::stoi(line.substr(11, 2)), m = std::stoi(line.substr(14, 2)), s = std::stoi(line.substr(17, 2));
  return ((h * 60LL + m) * 60 + s) * 1000 + std::stoi(line.substr(20, 3));
}

// A watch stopped (SIGSTOP, Ctrl+Z) and continued goes on at the next step of its
// grid: it skips the samples it missed instead of printing them all at once.
TEST(Korvactl, WatchSkipsTheSamplesItMissedWhileStopped) {
  korva::testing::isolate();
  korva::testing::register_control();
  std::vector<std::string> args = {KORVA_KORVASIM, "run", "--", kKorvactl.string(), "watch", "--interval", "0.1",
                                   "light"};
  int out[2];
  const pid_t pid = spawn_into_pipe(args, out);  // korvasim runs korvactl in its place
  ASSERT_GT(pid, 0);

  std::string text;
  char buffer[4096];
  const auto read_lines = [&](long lines) {
    while (std::count(text.begin(), text.end(), '\n') < lines) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) return;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  };
  read_lines(2);
  kill(pid, SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // twelve steps missed
  const auto before = std::count(text.begin(), text.end(), '\n');
  kill(pid, SIGCONT);
  read_lines(before + 4);
  kill(pid, SIGTERM);
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;

  std::vector<long long> times;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) times.push_back(line_time_ms(line));
  ASSERT_GE(times.size(), 6u) << text;
  long long longest = 0;
  for (std::size_t i = 1; i < times.size(); ++i) {
    const long long gap = (times[i] - times[i - 1] + 86400000) % 86400000;
    longest = std::max(longest, gap);
    EXPECT_GE(gap, 40) << "samples " << i - 1 << " and " << i << " came together:\n" << text;
  }
  EXPECT_GE(longest, 1000) << "the stop shows as one gap:\n" << text;
}

// A watch row's time is the local time (here 5:30 ahead of UTC) with no UTC
// offset, and t_s the seconds since the first sample: never before the sample
// was due on the grid, and the same span as the times of the rows show.
TEST(Korvactl, WatchTimesAreLocalAndTheSecondsSinceTheFirstSample) {
  korva::testing::isolate();
  korva::testing::register_control();
  setenv("TZ", "UTC-05:30", 1);
  const auto started = std::chrono::system_clock::now();
  const auto o = run_program(KORVA_KORVASIM, {"run", "--", kKorvactl.string(), "watch", "--interval", "0.2", "--count",
                                              "4", "light"});
  ASSERT_EQ(o.status, 0) << o.err;
  const long long utc_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(started.time_since_epoch()).count() % 86400000;
  std::istringstream lines(o.out);
  std::vector<long long> times;
  std::vector<double> elapsed;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(std::regex_match(line, std::regex(kTimes + R"(,\d+)"))) << line;
    times.push_back(line_time_ms(line));
    elapsed.push_back(std::stod(line.substr(24)));
  }
  ASSERT_EQ(times.size(), 4u) << o.out;
  const long long ahead = (times[0] - utc_ms + 2 * 86400000) % 86400000;
  EXPECT_GE(ahead, 5.5 * 3600000 - 1000) << o.out;
  EXPECT_LE(ahead, 5.5 * 3600000 + 60000) << o.out;
  EXPECT_EQ(elapsed[0], 0.0);
  for (std::size_t k = 1; k < times.size(); ++k) {
    EXPECT_GE(elapsed[k], 0.2 * static_cast<double>(k) - 0.0005) << o.out;
    const double shown = static_cast<double>((times[k] - times[0] + 86400000) % 86400000) / 1000;
    EXPECT_NEAR(elapsed[k], shown, 0.0025) << o.out;
  }
}

}  // namespace
