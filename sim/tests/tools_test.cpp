// korvasim from a shell, the launcher, programs sharing one board, and the bus
// traces judged by sigrok's own I2C decoder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board_state.h"
#include "korva/sim/board.h"
#include "korva/testing/board_memory.h"
#include "korva/testing/unprivileged.h"
#include "sim_test_support.h"

namespace fs = std::filesystem;

namespace korva::sim::testing {
namespace {

using ::korva::testing::map_board;
using ::korva::testing::StoppedHolder;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class ToolsTest : public OwnBoard {
 protected:
  void SetUp() override {
    OwnBoard::SetUp();
    dir_ = fs::temp_directory_path() / instance_;
    fs::create_directories(dir_ / "home");
    // A private home and registry: what the user registered must not matter.
    setenv("HOME", (dir_ / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    OwnBoard::TearDown();
  }

  // Runs a program to its end with stdout and stderr caught; with a `limit`, no
  // file it writes may grow past that many bytes (as under ulimit -f: SIGXFSZ as
  // the kernel sends it, which korvasim ignores so that the write fails, as on a
  // full disk), and its stderr comes through a pipe, which no limit holds.
  Result run(const std::vector<std::string>& args, rlim_t limit = RLIM_INFINITY) {
    const fs::path out = dir_ / "out", err = dir_ / "err";
    int err_pipe[2] = {-1, -1};
    if (limit != RLIM_INFINITY && pipe(err_pipe) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = limit != RLIM_INFINITY ? err_pipe[1] : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      if (limit != RLIM_INFINITY) {
        close(err_pipe[0]);
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit l{limit, limit};
        setrlimit(RLIMIT_FSIZE, &l);
      }
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(126);
    }
    Result r;
    if (limit != RLIM_INFINITY) {
      close(err_pipe[1]);
      char buffer[4096];
      for (ssize_t n; (n = read(err_pipe[0], buffer, sizeof buffer)) > 0;) r.err.append(buffer, static_cast<std::size_t>(n));
      close(err_pipe[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
    r.out = slurp(out);
    if (limit == RLIM_INFINITY) r.err = slurp(err);
    return r;
  }
  Result korvasim(std::vector<std::string> args, rlim_t limit = RLIM_INFINITY) {
    args.insert(args.begin(), KORVASIM_EXE);
    return run(args, limit);
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

// ---- korvasim from a shell --------------------------------------------------

TEST_F(ToolsTest, SetGetAndShow) {
  EXPECT_EQ(korvasim({"set", "light", "200"}).status, 0);
  EXPECT_EQ(korvasim({"get", "light"}).out, "200\n");
  EXPECT_EQ(Board::attach(kBase).input_setting(Input::Light), 200);
  const Result show = korvasim({"show"});
  EXPECT_EQ(show.status, 0);
  EXPECT_NE(show.out.find("light     200   3.91"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("temp      110   2.15"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("out1        0   0.00  off"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("\ntransactions 0\n"), std::string::npos) << show.out;
  EXPECT_EQ(korvasim({"get", "out2"}).out, "0\n");
}

TEST_F(ToolsTest, BadArgumentsExitSixtyFourAndChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"set", "tmp", "3"}, "no input named 'tmp'"},
      {{"set", "temp", "256"}, "'256' is not a count"},
      {{"set", "temp", "-1"}, "'-1' is not a count"},
      {{"set", "temp", "12x"}, "'12x' is not a count"},
      {{"set", "temp"}, "usage: korvasim set NAME COUNT"},
      {{"get", "out3"}, "nothing named 'out3'"},
      {{"wave", "temp", "square"}, "no waveform named 'square'"},
      {{"wave", "temp", "sine", "--period", "0"}, "--period must be above 0"},
      {{"wave", "temp", "sine", "--amplitude", "x"}, "--amplitude takes a number, not 'x'"},
      {{"wave", "temp", "sine", "--amplitude", "-3"}, "--amplitude must be from 0 to 255 counts"},
      {{"absent", "2", "on"}, "no chip '2'"},
      {{"absent", "0", "maybe"}, "'maybe' is neither on nor off"},
      {{"--port", "0x1G", "set", "temp", "1"}, "'0x1G' is not a port address"},
      {{"set", "temp", "1", "--port", "70000"}, "'70000' is not a port address"},
      {{"set", "temp", "5", "--period", "3"}, "belong to 'korvasim wave'"},
      {{"show", "--bogus"}, "unknown option '--bogus'"},
      {{"show", "--bogus=1"}, "unknown option '--bogus'"},
      {{"show", "-x"}, "unknown option '-x'"},
      {{"set", "temp", "1", "--port"}, "--port needs a value"},
      {{"show", "--help=yes"}, "--help takes no value"},
      {{"frob"}, "no command 'frob'"},
      {{}, "no command given"},
      {{"run", "prog"}, "usage: korvasim run"},
      {{"set", "temp", "1", "--", "x"}, "belong to 'korvasim run'"},
  };
  for (const Case& c : cases) {
    const Result r = korvasim(c.args);
    EXPECT_EQ(r.status, 64) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  Board b = Board::attach(kBase);
  EXPECT_EQ(b.input_setting(Input::Temp), 110);
  EXPECT_EQ(b.waveform(Input::Temp).kind, WaveKind::Constant);
  EXPECT_FALSE(b.absent(0));
}

// Without a display the panel cannot open its window: status 1 and a message
// that says why and what to use instead, not the abort of the window system.
TEST_F(ToolsTest, PanelWithoutADisplaySaysSoAndExitsOne) {
#ifndef KORVA_WITH_PANEL
  GTEST_SKIP() << "built without the Qt parts (KORVA_BUILD_GUI off): there is no korvasim-panel";
#endif
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("WAYLAND_DISPLAY");
  struct Case {
    const char* display;  // nullptr: not set
    std::string says;
  };
  const Case cases[] = {
      {nullptr, "korvasim-panel: no display to show the board's window on (DISPLAY is not set)"},
      {"", "korvasim-panel: no display to show the board's window on (DISPLAY is not set)"},
      // A display number no X server of this machine has.
      {":65000", "korvasim-panel: cannot open the display :65000: no X server answers there"},
  };
  for (const Case& c : cases) {
    if (c.display != nullptr) setenv("DISPLAY", c.display, 1);
    else unsetenv("DISPLAY");
    const Result r = korvasim({"panel"});
    EXPECT_EQ(r.status, 1) << c.says << "\n" << r.err;
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("korvasim show and korvasim set"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

TEST_F(ToolsTest, PortOptionChoosesTheBoardWhereverItStands) {
  EXPECT_EQ(korvasim({"--port", "0x3BC", "set", "temp", "5"}).status, 0);
  EXPECT_EQ(korvasim({"set", "r", "6", "--port", "956"}).status, 0);
  Board other = Board::attach(956);
  EXPECT_EQ(other.input_setting(Input::Temp), 5);
  EXPECT_EQ(other.input_setting(Input::R), 6);
  EXPECT_EQ(Board::attach(kBase).input_setting(Input::Temp), 110);
  EXPECT_EQ(korvasim({"get", "temp", "--port=956"}).out, "5\n");
  remove_board(956);
}

TEST_F(ToolsTest, WaveAbsentSdaLowAndReset) {
  Board b = Board::attach(kBase);
  b.set_input(Input::Light, 150);
  ASSERT_EQ(korvasim({"wave", "light", "ramp", "--period", "1000000", "--amplitude", "20"}).status, 0);
  const Waveform w = b.waveform(Input::Light);
  EXPECT_EQ(w.kind, WaveKind::Ramp);
  EXPECT_EQ(w.period_s, 1e6);
  EXPECT_EQ(w.amplitude, 20);
  EXPECT_EQ(korvasim({"get", "light"}).out, "130\n") << "a ramp at its start";
  EXPECT_NE(korvasim({"show"}).out.find("150 ramp, period 1e+06 s, amplitude 20"), std::string::npos);

  ASSERT_EQ(korvasim({"absent", "1", "on"}).status, 0);
  ASSERT_EQ(korvasim({"sda-low", "on"}).status, 0);
  EXPECT_TRUE(b.absent(1));
  EXPECT_TRUE(b.sda_held_low());
  EXPECT_NE(korvasim({"show"}).out.find("faults: chip 1 absent, SDA held low"), std::string::npos);
  ASSERT_EQ(korvasim({"reset"}).status, 0);
  EXPECT_FALSE(b.absent(1));
  EXPECT_FALSE(b.sda_held_low());
  EXPECT_EQ(b.input_setting(Input::Light), 221);
  EXPECT_EQ(b.waveform(Input::Light).kind, WaveKind::Constant);
}

TEST_F(ToolsTest, WireAndUnwire) {
  Board b = Board::attach(kBase);
  ASSERT_EQ(korvasim({"wire", "out2", "ext3", "--rc", "0.5"}).status, 0);
  ASSERT_TRUE(b.wire_of(Input::Ext3));
  EXPECT_EQ(b.wire_of(Input::Ext3)->chip, 1);
  EXPECT_EQ(b.wire_of(Input::Ext3)->rc_s, 0.5);
  EXPECT_NE(korvasim({"show"}).out.find("wired from out2 through RC 0.5 s"), std::string::npos);
  ASSERT_EQ(korvasim({"wire", "out1", "ext3"}).status, 0) << "a new wire replaces the old one";
  EXPECT_EQ(b.wire_of(Input::Ext3)->chip, 0);
  EXPECT_EQ(b.wire_of(Input::Ext3)->rc_s, 0.0);
  EXPECT_EQ(korvasim({"get", "ext3"}).out, "0\n") << "out1 is off at power-on";

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"wire", "out3", "v"}, {"wire", "out1", "w"}, {"wire", "out1"},
        {"wire", "out1", "v", "--rc", "-1"}, {"wire", "out1", "v", "--rc", "x"}, {"unwire"},
        {"unwire", "out1"}, {"set", "v", "10", "--rc", "1"}}) {
    const Result r = korvasim(bad);
    EXPECT_EQ(r.status, 64) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "") << ": " << r.err;
  }
  EXPECT_FALSE(b.wire_of(Input::V)) << "a refused command wires nothing";
  ASSERT_EQ(korvasim({"unwire", "ext3"}).status, 0);
  EXPECT_FALSE(b.wire_of(Input::Ext3));
  const Result again = korvasim({"unwire", "ext3"});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.err.find("had no wire"), std::string::npos) << again.err;
}

// Leaves the board's mutex unrecoverable: a holder died, and the next one went
// away without making it consistent again.
void wedge_lock(std::uint16_t port) {
  Board::attach(port);
  BoardState* s = map_board(port);
  ASSERT_NE(s, nullptr);
  const pid_t holder = fork();
  if (holder == 0) {
    pthread_mutex_lock(&s->mutex);
    _exit(0);
  }
  waitpid(holder, nullptr, 0);
  ASSERT_EQ(pthread_mutex_lock(&s->mutex), EOWNERDEAD);
  pthread_mutex_unlock(&s->mutex);
  munmap(s, sizeof(BoardState));
}

TEST_F(ToolsTest, ResetMakesABoardWhoseLockIsUnusableAnew) {
  ASSERT_EQ(korvasim({"set", "light", "12"}).status, 0);
  wedge_lock(kBase);
  // Damage elsewhere in the memory: the advice names the port the board was
  // attached by, not what its port field now holds.
  BoardState* s = map_board(kBase);
  ASSERT_NE(s, nullptr);
  s->port = 1234;
  munmap(s, sizeof(BoardState));
  for (const std::vector<std::string>& command : {std::vector<std::string>{"show"}, {"set", "light", "13"}}) {
    const Result r = korvasim(command);
    EXPECT_EQ(r.status, 1) << command[0];
    EXPECT_NE(r.err.find("cannot lock the virtual board " + board_name(kBase) + "; run 'korvasim --port 888 reset'"),
              std::string::npos)
        << r.err;
  }
  const Result renewed = korvasim({"reset"});
  EXPECT_EQ(renewed.status, 0) << renewed.err;
  EXPECT_NE(renewed.err.find("made the board anew"), std::string::npos) << renewed.err;
  EXPECT_EQ(korvasim({"get", "light"}).out, "221\n") << "at power-on";
  ASSERT_EQ(korvasim({"set", "light", "14"}).status, 0);
  EXPECT_EQ(korvasim({"get", "light"}).out, "14\n");
  // A board whose lock works is reset in place, and nothing is said.
  const Result again = korvasim({"reset"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
}

// A program that holds the board's lock and does not let it go: stopped
// (SIGSTOP) in the middle of an access. Every other program is told who holds the
// board instead of waiting for ever, and korvasim reset makes the board anew
// beside the held one. A lock word that names a live process without the board
// open (the lock of a damaged board) blames no one: the memory is damaged.
TEST_F(ToolsTest, AHeldLockNamesItsHolderAndResetMakesTheBoardAnewBesideIt) {
  enum class Holder { StoppedChild, ProcessWithoutTheBoard };
  struct Case {
    const char* what;
    Holder holder;
  };
  for (const Case& c : {Case{"a stopped holder", Holder::StoppedChild},
                        Case{"a lock word naming a live process without the board", Holder::ProcessWithoutTheBoard}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(korvasim({"set", "light", "12"}).status, 0);
    BoardState* s = map_board(kBase);
    ASSERT_NE(s, nullptr);
    std::optional<StoppedHolder> holder;
    pid_t bystander = -1;
    std::string says;
    if (c.holder == Holder::StoppedChild) {
      holder.emplace(s);
      ASSERT_TRUE(holder->stopped());
      const std::string pid = std::to_string(holder->pid());
      says = "is held by process " + pid + " (sim_tools_test, stopped): it took the board's lock and has not let it " +
             "go for 2 seconds. Let it go on (kill -CONT " + pid +
             ") or end it, or run 'korvasim --port 888 reset' to make the board anew beside it";
    } else {
      // A program of the user's that never attached (exec leaves no mapping of the test's).
      bystander = fork();
      if (bystander == 0) {
        execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
        _exit(127);
      }
      usleep(50000);
      s->mutex.__data.__lock = bystander;
      says = "cannot use the virtual board " + board_name(kBase) + ": its memory is damaged (its lock word names " +
             "thread " + std::to_string(bystander) + ", which does not exist or does not have the board open)";
    }
    alarm(60);  // a board that waits for ever hangs here: end the test instead
    const Result show = korvasim({"show"});
    EXPECT_EQ(show.status, 1);
    EXPECT_NE(show.err.find(says), std::string::npos) << show.err;
    const Result renewed = korvasim({"reset"});
    EXPECT_EQ(renewed.status, 0) << renewed.err;
    EXPECT_NE(renewed.err.find("made the board anew at power-on beside the old one: the old one"), std::string::npos)
        << renewed.err;
    EXPECT_EQ(korvasim({"get", "light"}).out, "221\n") << "a new board at power-on";
    ASSERT_EQ(korvasim({"set", "light", "14"}).status, 0);
    alarm(0);
    holder.reset();  // continued and ended: it has only ever touched the old board
    EXPECT_EQ(korvasim({"get", "light"}).out, "14\n") << "the old board's holder does not touch the new one";
    if (bystander > 0) {
      kill(bystander, SIGKILL);
      waitpid(bystander, nullptr, 0);
    }
    munmap(s, sizeof(BoardState));
  }
}

// A thread id the system could hand out that no thread has now.
unsigned unused_thread_id() {
  unsigned pid_max = 0;
  std::ifstream("/proc/sys/kernel/pid_max") >> pid_max;
  unsigned unused = pid_max - 1;
  while (fs::exists("/proc/" + std::to_string(unused))) --unused;
  return unused;
}

// A lock word that names a thread that has gone, unmarked: a holder that died
// where the kernel could not mark the lock as its dead owner's (it had unmapped
// the lock's memory first). The board's lock and its bus lock are both taken
// over as a dead owner's, with or without waiters, and nothing is called damage.
TEST_F(ToolsTest, ALockWordNamingAThreadThatHasGoneIsADeadOwners) {
  const unsigned unused = unused_thread_id();
  for (const unsigned waiters : {0u, 0x80000000u}) {
    for (const bool bus : {false, true}) {
      SCOPED_TRACE(std::string(bus ? "the bus lock" : "the board's lock") + (waiters ? ", with waiters" : ""));
      Board::attach(kBase);
      BoardState* s = map_board(kBase);
      ASSERT_NE(s, nullptr);
      (bus ? s->bus : s->mutex).__data.__lock = static_cast<int>(unused | waiters);
      munmap(s, sizeof(BoardState));
      alarm(60);
      const Result set = korvasim({"set", "light", "31"});
      EXPECT_EQ(set.status, 0) << set.err;
      const std::string said = korva::testing::in_child_process([] {
        Board b = Board::attach(kBase);
        try {
          b.take_bus();
          b.give_bus();
          return "taken, light " + std::to_string(b.input_setting(Input::Light));
        } catch (const std::exception& e) {
          return std::string(e.what());
        }
      });
      EXPECT_EQ(said, "taken, light 31");
      alarm(0);
    }
  }
}

// Eight bytes of damage to the lock's header (its kind, its word) of one's own
// board: every program says the board is damaged, none dies of a signal, and
// korvasim reset makes it anew without touching the old lock. A program that
// was attached all along goes over to the new board.
TEST_F(ToolsTest, ADamagedLockHeaderIsReportedAndResetMakesTheBoardAnew) {
  struct Case {
    const char* what;
    int kind;           // -1: the kind the board made
    unsigned word;
    const char* says;
  };
  const Case cases[] = {
      {"priority inheritance (glibc asserts on a dead owner)", 176, 4000000, "its lock is of kind 176, not the "},
      {"lock elision (an invalid instruction)", 256, 0, "its lock is of kind 256"},
      {"not robust", 0, 2, "its lock is of kind 0"},
      {"a word above any thread id", -1, 0x3FFFFFF0, "its lock word 0x3FFFFFF0 names no thread"},
      {"waiters but no holder", -1, 0x80000000, "its lock word 0x80000000 names no thread"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board attached = Board::attach(kBase);
    attached.set_input(Input::Light, 12);
    BoardState* s = map_board(kBase);
    ASSERT_NE(s, nullptr);
    if (c.kind >= 0) s->mutex.__data.__kind = c.kind;
    s->mutex.__data.__lock = static_cast<int>(c.word);
    munmap(s, sizeof(BoardState));
    alarm(60);
    for (const std::vector<std::string>& command : {std::vector<std::string>{"show"}, {"get", "light"}}) {
      const Result r = korvasim(command);
      EXPECT_EQ(r.status, 1) << command[0] << ": " << r.err;
      EXPECT_NE(r.err.find("cannot use the virtual board " + board_name(kBase) + ": its memory is damaged (" + c.says),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("run 'korvasim --port 888 reset' to make it anew"), std::string::npos) << r.err;
    }
    const Result renewed = korvasim({"reset"});
    EXPECT_EQ(renewed.status, 0) << renewed.err;
    EXPECT_NE(renewed.err.find(std::string("beside the old one: the old one's memory was damaged (") + c.says),
              std::string::npos)
        << renewed.err;
    EXPECT_EQ(korvasim({"get", "light"}).out, "221\n") << "a new board at power-on";
    EXPECT_EQ(attached.input_setting(Input::Light), 221) << "the attached program is on the new board";
    alarm(0);
  }
}

// The same for the bus lock that each operation of a program takes (process-
// shared, robust and priority-inheriting): a word naming a thread that does not
// exist sent glibc into an assertion, and a kind it was not made with is as
// much damage.
TEST_F(ToolsTest, ADamagedBusLockIsReportedAndResetMakesTheBoardAnew) {
  struct Case {
    const char* what;
    int kind;  // -1: the kind the board made
    unsigned word;
    std::string says;
  };
  const Case cases[] = {
      {"not priority-inheriting", 144, 0, "its lock is of kind 144, not the "},
      {"a word above any thread id", -1, 0x3FFFFFF0, "its lock word 0x3FFFFFF0 names no thread"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board::attach(kBase);
    BoardState* s = map_board(kBase);
    ASSERT_NE(s, nullptr);
    if (c.kind >= 0) s->bus.__data.__kind = c.kind;
    s->bus.__data.__lock = static_cast<int>(c.word);
    munmap(s, sizeof(BoardState));
    alarm(60);
    const std::string said = korva::testing::in_child_process([] {
      Board b = Board::attach(kBase);
      try {
        b.take_bus();
        b.give_bus();
        return std::string("taken");
      } catch (const std::exception& e) {
        return std::string(e.what());
      }
    });
    EXPECT_EQ(said.rfind("cannot use the virtual board " + board_name(kBase) +
                             ": its memory is damaged (the bus lock: " + c.says,
                         0),
              0u)
        << said;
    EXPECT_NE(said.find("run 'korvasim --port 888 reset' to make it anew"), std::string::npos) << said;
    const Result renewed = korvasim({"reset"});
    EXPECT_EQ(renewed.status, 0) << renewed.err;
    EXPECT_NE(renewed.err.find("the old one's memory was damaged (" + c.says), std::string::npos) << renewed.err;
    alarm(0);
  }
}

// The board's memory cut short while a program has it (truncate on /dev/shm):
// the next access fails with an error that says so, never SIGBUS, and the board
// can be made anew.
TEST_F(ToolsTest, ABoardCutShortUnderAProgramIsAnErrorNotASignal) {
  for (const off_t size : {off_t{0}, off_t{8192}}) {
    SCOPED_TRACE(size);
    const std::string said = korva::testing::in_child_process([&] {
      Board b = Board::attach(kBase);
      b.set_input(Input::Light, 12);
      EXPECT_EQ(truncate(("/dev/shm" + board_name(kBase)).c_str(), size), 0);
      std::string out;
      for (int access = 0; access < 2; ++access) {
        try {
          // Enough accesses for the line log to reach past the cut.
          for (int i = 0; i < 5000; ++i) b.port_in(kBase + 1);
          (void)b.line_log(0);
          out += "no error\n";
        } catch (const std::exception& e) {
          out += std::string(e.what()) + "\n";
        }
      }
      return out;
    });
    const std::string says = "cannot use the virtual board " + board_name(kBase) +
                             ": its memory is damaged (it was cut short, as truncate does, while this program used " +
                             "it); run 'korvasim --port 888 reset' to make it anew, then start its programs again\n";
    EXPECT_EQ(said, says + says);
    const Result renewed = korvasim({"reset"});
    EXPECT_EQ(renewed.status, 0) << renewed.err;
    EXPECT_EQ(korvasim({"get", "light"}).out, "221\n");
  }
}

TEST_F(ToolsTest, HelpAndVersion) {
  const Result help = korvasim({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: korvasim", 0), 0u);
  EXPECT_NE(help.out.find("temp light r v"), std::string::npos);
  EXPECT_EQ(korvasim({"--version"}).out.rfind("korvasim ", 0), 0u);
}

// ---- The launcher and programs sharing the board ----------------------------------

TEST_F(ToolsTest, RunPutsTheVirtualLibioFirstAndPassesThePort) {
  setenv("LD_LIBRARY_PATH", "/some/where", 1);
  const Result r = korvasim({"run", "--port", "0x3BC", "--", "sh", "-c",
                             "echo \"$KORVASIM_PORT|$LD_LIBRARY_PATH|$KORVASIM_INSTANCE\""});
  unsetenv("LD_LIBRARY_PATH");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string io_dir = fs::canonical(fs::path(KORVASIM_EXE).parent_path() / "io").string();
  EXPECT_EQ(r.out, "956|" + io_dir + ":/some/where|" + instance_ + "\n");
  EXPECT_TRUE(fs::exists(io_dir + "/libio.so"));
}

// run --panel starts the panel beside the program and closes it when the program
// ends (korvasim returns only after that); a panel that cannot show (no display)
// says why on stderr, and the program runs all the same.
TEST_F(ToolsTest, RunWithThePanelClosesItWithTheProgram) {
#ifndef KORVA_WITH_PANEL
  GTEST_SKIP() << "built without the Qt parts (KORVA_BUILD_GUI off): there is no korvasim-panel";
#endif
  struct Case {
    const char* platform;  // QT_QPA_PLATFORM, or none (and no display)
    const char* said;
  };
  for (const Case c : {Case{"offscreen", ""}, Case{nullptr, "no display to show the board's window on"}}) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (c.platform) setenv("QT_QPA_PLATFORM", c.platform, 1);
    else unsetenv("QT_QPA_PLATFORM");
    const Result r = korvasim({"run", "--panel", "--", "sh", "-c", "sleep 1; echo ran; exit 3"});
    if (display) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "ran\n");
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

// Everything korvasim run starts beside it (the program with a trace or a
// panel, and the panel) ends when korvasim is killed (SIGKILL: nothing passes
// the signal on), instead of running on with nobody to see it end. This test
// process takes in the orphans (a child subreaper), so that it can see how
// they ended and end any that would not by their PID.
TEST_F(ToolsTest, WhatRunStartedEndsWhenKorvasimIsKilled) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::size_t children;
  };
  std::vector<Case> cases = {{"a program with a trace", {"--trace", (dir_ / "t.vcd").string()}, 1}};
#ifdef KORVA_WITH_PANEL
  cases.push_back({"a program and its panel", {"--panel"}, 2});
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const Case& c : cases) {
    const fs::path started = dir_ / "started";
    fs::remove(started);
    std::vector<std::string> args = {KORVASIM_EXE, "run"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--", "sh", "-c", "echo $$ > " + started.string() + "; exec sleep 30"});
    const pid_t korvasim = fork();
    if (korvasim == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(126);
    }
    // Its children, once the program has started and all are there.
    std::vector<pid_t> children;
    const fs::path listed = "/proc/" + std::to_string(korvasim) + "/task/" + std::to_string(korvasim) + "/children";
    for (int i = 0; i < 500 && children.size() < c.children; ++i) {
      usleep(10'000);
      if (!fs::exists(started) || fs::file_size(started) == 0) continue;
      children.clear();
      std::istringstream in(slurp(listed));
      for (pid_t child; in >> child;) children.push_back(child);
    }
    ASSERT_EQ(children.size(), c.children) << c.what;
    kill(korvasim, SIGKILL);
    ASSERT_EQ(waitpid(korvasim, nullptr, 0), korvasim);
    for (const pid_t child : children) {
      int status = 0;
      EXPECT_TRUE(::korva::testing::ends_within(child, 3.0, status))
          << c.what << ": " << child << " ran on for 3 s after korvasim was killed";
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) || WIFEXITED(status)) << c.what << ": " << status;
    }
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A program korvasim runs uses the control of korvasim's own tree, through that
// tree's records, whatever the user has registered; and nothing is written to the
// user's registry for it.
TEST_F(ToolsTest, RunUsesTheControlOfItsOwnTreeAndRegistersNothing) {
  const fs::path user_records = dir_ / "data/korvalab";
  const std::string control = fs::canonical(CONTROL_LIBRARY).string();
  const Result records = korvasim({"run", "--", "sh", "-c", "echo \"$KORVALAB_RECORDS\""});
  ASSERT_EQ(records.status, 0) << records.err;
  EXPECT_EQ(records.out, fs::canonical(TREE_RECORDS).string() + "\n");
  const Result fresh = korvasim({"run", "--", KORVACTL_EXE, "--version"});
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_NE(fresh.out.find("board control " + control + ": "), std::string::npos) << fresh.out;
  EXPECT_FALSE(fs::exists(user_records)) << "first use registered something";

  // The user registers another copy of the control: their programs outside any
  // tree get it, the ones korvasim runs (and this tree's own) still this tree's.
  const fs::path copy = dir_ / "libKorvalab.so";
  fs::copy_file(CONTROL_LIBRARY, copy);
  ASSERT_EQ(run({REGSVR_EXE, copy.string()}).status, 0);
  const std::string before = slurp(user_records / "ProgID/KorvalabOCX.Korva.progid");
  EXPECT_NE(run({KORVACTL_EXE, "--version"}).out.find("board control " + control + ": "), std::string::npos);
  const Result registered = korvasim({"run", "--", KORVACTL_EXE, "--version"});
  EXPECT_EQ(registered.status, 0) << registered.err;
  EXPECT_NE(registered.out.find("board control " + control + ": "), std::string::npos) << registered.out;
  EXPECT_NE(registered.out.find("board control records: " + fs::canonical(TREE_RECORDS).string() + " (this installation's or build tree's)"),
            std::string::npos)
      << registered.out;
  EXPECT_EQ(slurp(user_records / "ProgID/KorvalabOCX.Korva.progid"), before);
}

// Help and options come anywhere: before the command, after it, with "=" or
// apart, as -h or --help.
TEST_F(ToolsTest, OptionsBeforeOrAfterTheCommand) {
  for (const std::vector<std::string>& help : {std::vector<std::string>{"-h"}, {"--help"}, {"show", "-h"}}) {
    const Result r = korvasim(help);
    EXPECT_EQ(r.status, 0) << help.back();
    EXPECT_EQ(r.out.rfind("Usage: korvasim", 0), 0u) << r.out;
  }
  ASSERT_EQ(korvasim({"set", "ext2", "7", "--port", std::to_string(kBase)}).status, 0);
  ASSERT_EQ(korvasim({"--port=" + std::to_string(kBase), "set", "ext3", "8"}).status, 0);
  ASSERT_EQ(korvasim({"wave", "ext4", "sine", "--amplitude=5", "--period", "2"}).status, 0);
  Board b = Board::attach(kBase);
  EXPECT_EQ(b.input_setting(Input::Ext2), 7);
  EXPECT_EQ(b.input_setting(Input::Ext3), 8);
  EXPECT_EQ(b.waveform(Input::Ext4).amplitude, 5);
  EXPECT_EQ(b.waveform(Input::Ext4).period_s, 2);
}

TEST_F(ToolsTest, RunReportsWhatItCannotDo) {
  const Result missing = korvasim({"run", "--", "/no/such/program"});
  EXPECT_EQ(missing.status, 127);
  EXPECT_NE(missing.err.find("cannot run /no/such/program"), std::string::npos) << missing.err;
#ifdef KORVA_WITH_PANEL
  // A lab program by its bare name is not on the command path; the tree's launcher opens it.
  const Result lab = korvasim({"run", "--", "light_meter"});
  EXPECT_EQ(lab.status, 127);
  EXPECT_NE(lab.err.find("cannot run light_meter: No such file or directory; light_meter is a lab program: " +
                         (fs::path(KORVASIM_EXE).parent_path() / "../tools/korvalab").lexically_normal().string() +
                         " --virtual light_meter opens it on the virtual board"),
            std::string::npos)
      << lab.err;
#endif
  const Result trace = korvasim({"run", "--trace", "/no/such/folder/t.vcd", "--", "true"});
  EXPECT_EQ(trace.status, 64);
  EXPECT_NE(trace.err.find("cannot write the trace /no/such/folder/t.vcd"), std::string::npos) << trace.err;
}

TEST_F(ToolsTest, AProgramRunOnTheBoardReadsWhatKorvasimSet) {
  ASSERT_EQ(korvasim({"set", "light", "200"}).status, 0);
  ASSERT_EQ(korvasim({"set", "ext4", "17"}).status, 0);
  const Result scan = korvasim({"run", "--", KORVA_SCAN_EXE});
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.out, "temp 110\nlight 200\nr 128\nv 128\next1 0\next2 0\next3 0\next4 17\n");

  ASSERT_EQ(korvasim({"absent", "0", "on"}).status, 0);
  EXPECT_EQ(korvasim({"run", "--", KORVA_SCAN_EXE}).out.rfind("chip 0 does not answer\next1 0\n", 0), 0u);
}

TEST_F(ToolsTest, WithoutTheLauncherNothingIsSimulated) {
  // The driver then finds the hardware libio.so; point it at a system with no
  // parallel port, whatever this machine has.
  // The tests' build of the hardware libio.so stands in for it, looking in an
  // empty fake /proc.
  fs::create_directories(dir_ / "proc");
  setenv("KORVA_PARPORT_PROC", (dir_ / "proc").c_str(), 1);
  setenv("LD_LIBRARY_PATH", KORVA_IO_TESTING_DIR, 1);
  const Result r = run({KORVA_SCAN_EXE});
  unsetenv("LD_LIBRARY_PATH");
  unsetenv("KORVA_PARPORT_PROC");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("0x37A"), std::string::npos) << r.err;
  EXPECT_EQ(Board::attach(kBase).transactions(), 0u);
}

TEST_F(ToolsTest, AnOutputSetByOneProgramIsReadByAnother) {
  const Result set = korvasim({"run", "--", DRIVER_CALLS_EXE, "da_write:0:0x44:77", "da_write:1:0x04:9"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(korvasim({"get", "out1"}).out, "77\n");
  EXPECT_EQ(korvasim({"get", "out2"}).out, "9\n");
  Board b = Board::attach(kBase);
  EXPECT_TRUE(b.output_enabled(0));
  EXPECT_FALSE(b.output_enabled(1));
}

TEST_F(ToolsTest, AProgramOnAnotherPortNeedsItsBoard) {
  const Result wrong = korvasim({"run", "--", KORVA_SCAN_EXE, "--port", "956"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("no parallel port at I/O address 0x3BE"), std::string::npos) << wrong.err;
  const Result right = korvasim({"run", "--port", "956", "--", KORVA_SCAN_EXE, "--port", "956"});
  EXPECT_EQ(right.status, 0) << right.err;
  EXPECT_EQ(right.out.rfind("temp 110\n", 0), 0u);
  remove_board(956);
}

// ---- Traces, decoded by sigrok -------------------------------------------------------

// sigrok-cli's I2C annotations in short form: S, Sr, P, ACK, NACK, AW:90, AR:91,
// DW:44, DR:6E (addresses unshifted, as they go on the wire).
std::string decode_events(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  auto add = [&](const std::string& e) { out += (out.empty() ? "" : " ") + e; };
  while (std::getline(in, line)) {
    const auto colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string a = line.substr(colon + 2);
    auto value = [&](const char* prefix) { return a.substr(std::string(prefix).size()); };
    if (a == "Start") add("S");
    else if (a == "Start repeat") add("Sr");
    else if (a == "Stop") add("P");
    else if (a == "ACK" || a == "NACK") add(a);
    else if (a.rfind("Address write: ", 0) == 0) add("AW:" + value("Address write: "));
    else if (a.rfind("Address read: ", 0) == 0) add("AR:" + value("Address read: "));
    else if (a.rfind("Data write: ", 0) == 0) add("DW:" + value("Data write: "));
    else if (a.rfind("Data read: ", 0) == 0) add("DR:" + value("Data read: "));
  }
  return out;
}

TEST_F(ToolsTest, TracesDecodeAsTheTransactionsTheDriverMade) {
  ASSERT_FALSE(std::string(SIGROK_CLI).empty()) << "sigrok-cli is missing: scripts/install-deps.sh installs it";
  struct Case {
    std::vector<std::string> calls;
    std::string results;  // the driver's results, one per call
    std::string wire;     // what the decoder saw
    bool chip1_absent = false;
  };
  const std::vector<Case> cases = {
      {{"check:0"}, "1", "S AW:90 ACK P"},
      {{"check:1"}, "0", "S AW:92 NACK P", true},
      {{"check:8"}, "1", "S AW:90 ACK P"},
      {{"write:1:0x44"}, "-", "S AW:92 ACK DW:44 ACK P"},
      {{"write:0:0x44", "ad_read:0", "ad_next", "ad_next", "ad_next", "ad_last"},
       "- 128 11 22 33 44",
       "S AW:90 ACK DW:44 ACK P S AR:91 ACK DR:80 ACK DR:0B ACK DR:16 ACK DR:21 ACK DR:2C NACK"},
      {{"ad_read:1", "ad_last", "check:0"}, "128 155 1", "S AR:93 ACK DR:80 ACK DR:9B NACK Sr AW:90 ACK P"},
      {{"da_write:1:0x44:200", "da_next:7", "check:1"},
       "1 1 1",
       "S AW:92 ACK DW:44 ACK DW:C8 ACK DW:C8 ACK DW:07 ACK Sr AW:92 ACK P"},
      {{"read:1"}, "155", "S AR:93 ACK DR:80 ACK DR:9B ACK DR:9B NACK P"},
      {{"block:0:0x44:5"},
       "1/128,11,22,33,44",
       "S AW:90 ACK DW:44 ACK Sr AR:91 ACK DR:80 ACK DR:0B ACK DR:16 ACK DR:21 ACK DR:2C NACK P"},
      {{"block:1:0x46:3", "check:1"}, "1/128,177,188 1",
       "S AW:92 ACK DW:46 ACK Sr AR:93 ACK DR:80 ACK DR:B1 ACK DR:BC NACK P S AW:92 ACK P"},
      {{"block:1:0x44:2"}, "0/255,255", "S AW:92 NACK DW:44 NACK Sr AR:93 NACK DR:FF ACK DR:FF NACK P", true},
  };
  const std::uint8_t counts[kInputCount] = {11, 22, 33, 44, 155, 166, 177, 188};
  Board b = Board::attach(kBase);
  const std::string trace = (dir_ / "bus.vcd").string();
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& call : c.calls) label += call + " ";
    SCOPED_TRACE(label);
    b.reset();
    for (int i = 0; i < kInputCount; ++i) b.set_input(static_cast<Input>(i), counts[i]);
    b.set_absent(1, c.chip1_absent);

    std::vector<std::string> args = {KORVASIM_EXE, "run", "--trace", trace, "--", DRIVER_CALLS_EXE};
    args.insert(args.end(), c.calls.begin(), c.calls.end());
    const Result calls = run(args);
    ASSERT_EQ(calls.status, 0) << calls.err;
    std::string results;
    std::istringstream lines(calls.out);
    for (std::string line; std::getline(lines, line);) {
      results += (results.empty() ? "" : " ") + line.substr(line.find('=') + 1);
    }
    EXPECT_EQ(results, c.results);

    const Result decoded = run({SIGROK_CLI, "-I", "vcd", "-i", trace, "-P",
                                "i2c:scl=SCL:sda=SDA:address_format=unshifted", "-A", "i2c=addr-data"});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decode_events(decoded.out), c.wire) << decoded.out;
  }
}

// Programs under a wrapper: the first that touches the port writes the trace,
// the ones after it leave it alone; with no port access korvasim says so.
TEST_F(ToolsTest, TheFirstProgramToTouchThePortWritesTheTrace) {
  const std::string trace = (dir_ / "t.vcd").string();
  const std::string calls = DRIVER_CALLS_EXE;
  struct Case {
    std::string script;
    int status;
    std::string last_step;  // "" for an empty trace
  };
  const Case cases[] = {
      // KORVA_Check is 69 accesses: the trace ends at step 70 whichever chip
      // the second program asks.
      {calls + " check:0; " + calls + " check:1 check:1", 0, "#70\n"},
      {"true; " + calls + " check:0 check:0; exit 3", 3, "#139\n"},
      {"exit 4", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Result r = korvasim({"run", "--trace", trace, "--", "sh", "-c", c.script});
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string vcd = slurp(trace);
    if (c.last_step.empty()) {
      EXPECT_EQ(vcd, "");
      EXPECT_NE(r.err.find("korvasim: no port access: the trace " + trace + " is empty"), std::string::npos)
          << r.err;
    } else {
      ASSERT_NE(vcd.rfind('#'), std::string::npos) << vcd;
      EXPECT_EQ(vcd.substr(vcd.rfind('#')), c.last_step);
      EXPECT_EQ(vcd.find("$version", 1), std::string::npos) << "a second header";
      EXPECT_EQ(r.err.find("no port access"), std::string::npos) << r.err;
    }
  }
}

// --trace writes only to a new name or to a regular file of that name: never
// through a symbolic link (one another user left in a shared sticky folder would
// aim one's trace at one's own files), never to a folder, a device or a pipe.
TEST_F(ToolsTest, ATraceIsWrittenOnlyToANewNameOrARegularFile) {
  const fs::path shared = dir_ / "shared";  // as /tmp: everyone's, sticky
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const fs::path victim = dir_ / "home" / "thesis.txt";
  const auto plant_link = [&](const fs::path& at, const fs::path& to) {
    fs::create_symlink(to, at);
    if (geteuid() == 0) {
      ASSERT_EQ(lchown(at.c_str(), 65534, 65534), 0) << "the link is another user's";
    }
  };
  struct Case {
    const char* what;
    std::function<fs::path()> make;  // the trace's name
    int status;
    const char* says;  // on standard error, "" for nothing
  };
  const char* link = "is a symbolic link, and a trace is never written through one";
  const char* not_regular = "is not a regular file (a folder, a device or a pipe)";
  const Case cases[] = {
      {"another user's link in a sticky folder, to one's own file",
       [&] {
         plant_link(shared / "bus.vcd", victim);
         return shared / "bus.vcd";
       },
       64, link},
      {"a link to a name not made yet", [&] {
         plant_link(shared / "new.vcd", dir_ / "home" / "made.vcd");
         return shared / "new.vcd";
       },
       64, link},
      {"one's own link", [&] {
         fs::create_symlink(victim, dir_ / "own.vcd");
         return dir_ / "own.vcd";
       },
       64, link},
      {"a folder", [&] { return dir_ / "home"; }, 64, not_regular},
      {"a device that takes nothing", [] { return fs::path("/dev/full"); }, 64, not_regular},
      {"a pipe nobody reads", [&] {
         EXPECT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
         return dir_ / "fifo";
       },
       64, not_regular},
      {"an existing file", [&] {
         std::ofstream(dir_ / "old.vcd") << "an older trace";
         return dir_ / "old.vcd";
       },
       0, ""},
      {"a new name", [&] { return shared / "mine.vcd"; }, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(victim) << "my thesis";
    const fs::path trace = c.make();
    const Result r = korvasim({"run", "--trace", trace.string(), "--", DRIVER_CALLS_EXE, "check:0"});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (*c.says != '\0') {
      EXPECT_NE(r.err.find("korvasim: the bus trace " + trace.string() + " " + c.says), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(slurp(trace).rfind("$version korvasim $end\n", 0), 0u) << slurp(trace);
    }
    EXPECT_EQ(slurp(victim), "my thesis");
    EXPECT_FALSE(fs::exists(dir_ / "home" / "made.vcd"));
  }
}

// A trace the program could not write (a file-size limit, as a full disk) is
// said, and fails a run that would have succeeded; it is not "no port access".
TEST_F(ToolsTest, ATraceThatCannotBeWrittenFailsTheRun) {
  const std::string trace = (dir_ / "t.vcd").string();
  const std::string calls = DRIVER_CALLS_EXE;
  Board::attach(kBase);  // made here, where its memory may be reserved
  struct Case {
    const char* what;
    rlim_t limit;
    std::string script;
    int status;
  };
  const Case cases[] = {
      {"no room for the header", 0, calls + " check:0", 1},
      {"room for a few transactions", 1000, calls + " check:0 check:0 check:0 check:0 check:0 check:0", 1},
      {"a program that fails keeps its status", 1000, calls + " check:0 check:0 check:0 check:0; exit 3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = korvasim({"run", "--trace", trace, "--", "sh", "-c", c.script}, c.limit);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find("korvasim: the trace " + trace + " could not be written (File too large): it is incomplete"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("no port access"), std::string::npos) << r.err;
    EXPECT_LE(fs::file_size(trace), c.limit);
  }
  const Result whole = korvasim({"run", "--trace", trace, "--", calls, "check:0"}, 100000);
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.err, "");
}

// A program killed in the middle keeps every whole transaction in the trace, and
// korvasim ends as the program did.
TEST_F(ToolsTest, AKilledProgramLeavesItsTransactionsInTheTrace) {
  ASSERT_FALSE(std::string(SIGROK_CLI).empty()) << "sigrok-cli is missing: scripts/install-deps.sh installs it";
  const std::string trace = (dir_ / "killed.vcd").string();
  const Result r = korvasim({"run", "--trace", trace, "--", DRIVER_CALLS_EXE, "check:0", "write:1:0x44", "kill"});
  EXPECT_EQ(r.status, 1000 + SIGKILL) << r.err;
  const Result decoded = run({SIGROK_CLI, "-I", "vcd", "-i", trace, "-P",
                              "i2c:scl=SCL:sda=SDA:address_format=unshifted", "-A", "i2c=addr-data"});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_EQ(decode_events(decoded.out), "S AW:90 ACK P S AW:92 ACK DW:44 ACK P");
}

TEST_F(ToolsTest, TheTraceHasOneTimeStepPerPortAccess) {
  const std::string trace = (dir_ / "check.vcd").string();
  ASSERT_EQ(run({KORVASIM_EXE, "run", "--trace", trace, "--", DRIVER_CALLS_EXE, "check:0"}).status, 0);
  const std::string vcd = slurp(trace);
  EXPECT_NE(vcd.find("$timescale 1 us $end"), std::string::npos);
  EXPECT_NE(vcd.find("$dumpvars\n1!\n1\"\n$end"), std::string::npos) << "the idle bus at #0";
  // KORVA_Check is 69 accesses; the trace ends one step after the last.
  EXPECT_EQ(vcd.substr(vcd.rfind('#')), "#70\n");
}

}  // namespace
}  // namespace korva::sim::testing
