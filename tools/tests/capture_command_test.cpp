// korvactl capture on the virtual board, as a user runs it: korvasim run --
// korvactl capture ..., its CSV and its exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "korva/sim/board.h"
#include "run_program.h"

namespace fs = std::filesystem;
using korva::testing::run_program;

namespace {

const std::string kKorvasim = KORVA_KORVASIM;
const std::string kKorvactl = KORVA_KORVACTL;

korva::testing::Outcome capture(std::vector<std::string> args) {
  args.insert(args.begin(), {"run", "--", kKorvactl, "capture"});
  return run_program(kKorvasim, args);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

double time_of(const std::string& row) { return std::stod(row.substr(0, row.find(','))); }

TEST(KorvactlCapture, TheHeldReadPrintsTheHeaderAndARowPerSample) {
  korva::testing::isolate();
  ASSERT_EQ(run_program(kKorvasim, {"set", "v", "201"}).status, 0);
  const auto o = capture({"--rate", "max", "--count", "20000", "v"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const auto lines = lines_of(o.out);
  ASSERT_EQ(lines.size(), 20001u);
  EXPECT_EQ(lines[0], "t_s,v");
  EXPECT_EQ(lines[1], "0.000000,201");
  const std::regex row(R"(\d+\.\d{6},201)");
  double before = 0;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    ASSERT_TRUE(std::regex_match(lines[k], row)) << k << ": " << lines[k];
    ASSERT_GE(time_of(lines[k]), before) << k;
    before = time_of(lines[k]);
  }
  EXPECT_EQ(o.out.find('\r'), std::string::npos);
}

TEST(KorvactlCapture, PacedRowsWithVoltsColumns) {
  korva::testing::isolate();
  const auto o = capture({"--rate", "200", "--seconds", "0.1", "--volts", "temp", "v", "ext4"});
  ASSERT_EQ(o.status, 0) << o.err;
  const auto lines = lines_of(o.out);
  // Twenty points of the grid, 0.000 to 0.095 s: each a row, or, on a machine
  // too busy to take it in time, counted as missed on standard error.
  std::size_t missed = 0;
  const std::string said = "grid points missed: ";
  if (const auto at = o.err.find(said); at != std::string::npos) missed = std::stoul(o.err.substr(at + said.size()));
  ASSERT_EQ(lines.size() - 1 + missed, 20u) << o.out << o.err;
  EXPECT_EQ(lines[0], "t_s,temp,v,ext4,temp_V,v_V,ext4_V");
  for (std::size_t k = 1; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].substr(lines[k].find(',')), ",110,128,0,2.1484,2.5,0.0") << k;
    if (k > 1) {
      EXPECT_GT(time_of(lines[k]), time_of(lines[k - 1])) << k;
    }
  }
  // The last point of the grid, 5 ms apart (how close each sample comes to its
  // point is the capture library's tests' to judge).
  EXPECT_LT(time_of(lines.back()), 0.1);
}

TEST(KorvactlCapture, TheTriggerRowIsAtTimeZeroAfterThoseKeptBeforeIt) {
  korva::testing::isolate();
  ASSERT_EQ(run_program(kKorvasim, {"wave", "v", "sine", "--period", "0.1", "--amplitude", "100"}).status, 0);
  const auto o = capture({"--rate", "max", "--trigger", "v:150:falling", "--pre", "5", "--count", "20", "v"});
  ASSERT_EQ(o.status, 0) << o.err;
  const auto lines = lines_of(o.out);
  ASSERT_EQ(lines.size(), 21u);
  for (std::size_t k = 1; k <= 5; ++k) EXPECT_LT(time_of(lines[k]), 0.0) << lines[k];
  EXPECT_EQ(lines[6].substr(0, 9), "0.000000,");
  EXPECT_GT(std::stoi(lines[5].substr(lines[5].find(',') + 1)), 150);
  EXPECT_LE(std::stoi(lines[6].substr(lines[6].find(',') + 1)), 150);
}

TEST(KorvactlCapture, ExitStatusesAsWatch) {
  korva::testing::isolate();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"--rate", "fast", "v"}, 64, "--rate wants"},
      {{"--rate", "0", "v"}, 64, "--rate wants"},
      // Only a plain decimal number: strtod's hexadecimal read 0x10 as 16 a second.
      {{"--rate", "0x10", "--count", "5", "v"}, 64, "--rate wants"},
      {{"--rate", " 100", "--count", "5", "v"}, 64, "--rate wants"},
      {{"--rate", "nan", "--count", "5", "v"}, 64, "--rate wants"},
      {{"--seconds", "0x1p-2", "v"}, 64, "--seconds wants"},
      {{"--count", "0", "v"}, 64, "--count wants"},
      {{"--count", "5", "--seconds", "1", "v"}, 64, "give one"},
      {{"--pre", "3", "--count", "5", "v"}, 64, "give --trigger too"},
      {{"--trigger", "v:100:rising", "--pre", "5", "--count", "5", "v"}, 64, "--pre must be below --count"},
      {{"--trigger", "v:300:rising", "--count", "5", "v"}, 64, "0 to 255"},
      {{"--trigger", "v:100:up", "--count", "5", "v"}, 64, "rising or falling"},
      {{"--trigger", "light:100:rising", "--count", "5", "v"}, 64, "one of those captured"},
      {{"--rate", "max", "--count", "5", "v", "ext1"}, 64, "of one chip"},
      {{"--count", "5", "volts"}, 64, "unknown channel 'volts'"},
      {{"--count", "5", "v", "v"}, 64, "named twice"},
      {{"--interval", "1", "--count", "5", "v"}, 64, "belongs to 'korvactl watch'"},
      {{"--port", "889", "--count", "5", "v"}, 2, "refused"},
      {{"--timeout", "1", "--count", "5", "v"}, 64, "--timeout is how long a trigger is awaited: give --trigger too"},
      {{"--trigger", "v:100:rising", "--timeout", "-1", "v"}, 64, "--timeout wants"},
  };
  for (const Case& c : cases) {
    const auto o = capture(c.args);
    EXPECT_EQ(o.status, c.status) << c.args[0] << " " << c.args[1] << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "") << c.args[0];
  }
  const auto watch = run_program(kKorvasim, {"run", "--", kKorvactl, "watch", "--rate", "5", "v"});
  EXPECT_EQ(watch.status, 64);
  EXPECT_NE(watch.err.find("--rate belongs to 'korvactl capture'"), std::string::npos) << watch.err;

  // A converter that does not answer: its rows are 255, and the status 1.
  ASSERT_EQ(run_program(kKorvasim, {"absent", "0", "on"}).status, 0);
  const auto absent = capture({"--count", "3", "--port", "0x378", "v"});
  EXPECT_EQ(absent.status, 1);
  EXPECT_EQ(lines_of(absent.out).size(), 4u);
  EXPECT_NE(absent.out.find(",255\n"), std::string::npos);
  EXPECT_NE(absent.err.find("did not answer"), std::string::npos) << absent.err;
}

TEST(KorvactlCapture, CtrlCEndsACaptureWithoutAnEndAfterWholeRows) {
  const fs::path folder = korva::testing::isolate();
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // its own group, as a shell gives a job
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(kKorvasim.c_str(), kKorvasim.c_str(), "run", "--", kKorvactl.c_str(), "capture", "--rate", "500", "v",
          static_cast<char*>(nullptr));
    _exit(126);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  // The header and one block (a tenth of a second) of rows.
  while (std::count(text.begin(), text.end(), '\n') < 2 && (n = read(out[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  kill(-pid, SIGINT);  // Ctrl-C in the terminal: the whole job
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(t_s,v\n(\d+\.\d{6},128\n)+)"))) << text;
}

}  // namespace

namespace {

// What a capture that a signal ended wrote: the header, then rows on the grid
// of --rate 2000, none cut, none lost. Each sample is taken in its grid point's
// slot of 0.5 ms: every point up to the last row's (its time's to within a few
// slots) is a row or counted as missed on standard error. A block lost is 200.
void expect_every_row(const std::string& text, const std::string& err, const char* what) {
  ASSERT_TRUE(std::regex_match(text, std::regex(R"(t_s,v\n(\d+\.\d{6},128\n)+)"))) << what << ": " << text.substr(0, 200);
  const auto lines = lines_of(text);
  std::uint64_t missed = 0;
  const std::string said = "grid points missed: ";
  if (const auto at = err.find(said); at != std::string::npos) missed = std::stoull(err.substr(at + said.size()));
  EXPECT_EQ(time_of(lines[1]), 0.0) << what;
  const double points = static_cast<double>(lines.size() - 1 + missed);
  EXPECT_NEAR(points - 1, time_of(lines.back()) * 2000.0, 10.0) << what << ": " << err;
}

}  // namespace

// SIGINT and SIGTERM sent to korvactl itself while it writes: into a file, and
// into a pipe that its reader empties slowly, so that korvactl is held in a
// write when the signal comes. The capture ends with status 0 after the block
// in progress, every row of it written.
TEST(KorvactlCapture, ASignalLosesNoRowIntoAFileOrASlowPipe) {
  const fs::path folder = korva::testing::isolate();
  struct Case {
    const char* what;
    int signal;
    bool pipe;
  };
  const Case cases[] = {
      {"SIGINT, file", SIGINT, false},
      {"SIGTERM, file", SIGTERM, false},
      {"SIGINT, slow pipe", SIGINT, true},
      {"SIGTERM, slow pipe", SIGTERM, true},
  };
  for (const Case& c : cases) {
    const fs::path file = folder / "rows.csv";
    int out[2] = {-1, -1};
    if (c.pipe) {
      ASSERT_EQ(pipe(out), 0);
      fcntl(out[1], F_SETPIPE_SZ, 4096);  // full after a block and a half
    } else {
      out[1] = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(out[1], 0);
    }
    const int err = open((folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(err, 0);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(err, 2);
      if (out[0] >= 0) close(out[0]);
      execl(kKorvasim.c_str(), kKorvasim.c_str(), "run", "--", kKorvactl.c_str(), "capture", "--rate", "2000", "v",
            static_cast<char*>(nullptr));
      _exit(126);
    }
    close(out[1]);
    close(err);
    std::string text;
    char buffer[256];
    if (c.pipe) {
      // The header and a first row, then nothing read until the pipe is full.
      while (std::count(text.begin(), text.end(), '\n') < 2) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0) << c.what;
        text.append(buffer, static_cast<std::size_t>(n));
      }
      usleep(400'000);
      kill(pid, c.signal);
      usleep(100'000);
      for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0; usleep(2'000))
        text.append(buffer, static_cast<std::size_t>(n));
      close(out[0]);
    } else {
      std::error_code ec;
      for (int i = 0; i < 500 && fs::file_size(file, ec) < 8192; ++i) usleep(10'000);
      kill(pid, c.signal);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid) << c.what;
    if (!c.pipe) text = korva::testing::slurp(file);
    const std::string said = korva::testing::slurp(folder / "err");
    ASSERT_TRUE(WIFEXITED(status)) << c.what << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.what << ": " << said;
    EXPECT_EQ(said.find("cannot write"), std::string::npos) << c.what << ": " << said;
    EXPECT_GT(text.size(), 4096u) << c.what;
    expect_every_row(text, said, c.what);
  }
}

// How a capture that did not reach its end ends: a trigger that never came in
// its --timeout, a signal while the trigger is awaited, a signal in a capture
// without an end or before its end. Each says so on standard error, with its
// status; the rows taken are all written.
TEST(KorvactlCapture, ACaptureThatDidNotReachItsEndSaysWhyWithItsStatus) {
  const fs::path folder = korva::testing::isolate();
  ASSERT_EQ(run_program(kKorvasim, {"set", "v", "100"}).status, 0);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int signal;  // sent after half a second; 0: none
    int status;
    const char* says;
    bool rows;  // rows besides the header
  };
  const Case cases[] = {
      {"a trigger that never comes in its time-out",
       {"--rate", "1000", "--trigger", "v:200:rising", "--timeout", "0.3", "v"}, 0, 1,
       "the trigger did not come in 0.3 seconds", false},
      {"SIGTERM while the trigger is awaited", {"--rate", "1000", "--trigger", "v:200:rising", "v"}, SIGTERM, 1,
       "SIGTERM ended the capture before its trigger came: no rows", false},
      {"SIGINT while the trigger is awaited", {"--rate", "max", "--trigger", "v:200:falling", "v"}, SIGINT, 1,
       "SIGINT (Ctrl-C) ended the capture before its trigger came", false},
      {"SIGTERM in a capture without an end", {"--rate", "500", "v"}, SIGTERM, 0, "SIGTERM ended the capture after ",
       true},
      {"SIGINT before the capture's count", {"--rate", "500", "--count", "100000", "v"}, SIGINT, 0,
       "samples, before its end", true},
  };
  for (const Case& c : cases) {
    const int out = open((folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open((folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    ASSERT_GE(err, 0);
    std::vector<std::string> args = {kKorvasim, "run", "--", kKorvactl, "capture"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(126);
    }
    close(out);
    close(err);
    if (c.signal != 0) {
      usleep(500'000);
      kill(pid, c.signal);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid) << c.what;
    const std::string text = korva::testing::slurp(folder / "out");
    const std::string said = korva::testing::slurp(folder / "err");
    ASSERT_TRUE(WIFEXITED(status)) << c.what << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.what << ": " << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(text.rfind("t_s,v\n", 0), 0u) << c.what;
    EXPECT_EQ(lines_of(text).size() > 1, c.rows) << c.what << ": " << text.substr(0, 200);
  }
}
