// korvasim: the virtual Korvalab board from a shell, and the launcher that runs a
// program on it.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korva/automation/registry.h"
#include "korva/sim/board.h"
#include "korva/sim/names.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace korva::sim;

namespace {

constexpr int kUsageError = 2;

constexpr const char* kUsage = R"(Usage: korvasim [--port ADDR] COMMAND [ARGS...]

The virtual Korvalab board. Each user has one board per port address; every
program run on it sees the same board, and outputs keep their values after the
program that set them has closed.

Commands:
  run [--trace FILE.vcd] -- PROGRAM [ARGS...]
                         run PROGRAM with the virtual board in place of the
                         parallel port; --trace records the bus lines SCL and
                         SDA as a VCD file (PulseView, sigrok-cli -P i2c),
                         written by the first program that touches the port:
                         PROGRAM, or one that PROGRAM (a shell, a script) starts
  set NAME COUNT         set input NAME to COUNT (0 to 255) and hold it there
  get NAME               print an input's count as a reading gives it now, or an
                         output's count (out1, out2)
  show                   inputs and outputs, in counts and volts
  wave NAME KIND [--period SECONDS] [--amplitude COUNTS]
                         move input NAME around its set count: KIND is
                         constant, sine, ramp or noise (default period 10 s,
                         amplitude 20 counts)
  absent CHIP on|off     unplug converter chip 0 or 1 (it no longer answers),
                         or plug it back in
  sda-low on|off         hold the SDA line low, as a short circuit would
  reset                  back to power-on state; a board whose lock cannot be
                         taken is made anew
  panel                  the board's window: inputs, outputs, converters and
                         bus traffic, live while programs run on the board

Inputs: temp light r v (chip 0), ext1 ext2 ext3 ext4 (chip 1).
Outputs: out1 (chip 0), out2 (chip 1).

Options:
  --port ADDR            the board's port base address, decimal or hexadecimal
                         (default 888, that is 0x378)
  --help                 show this text
  --version              show the version
)";

struct UsageError {
  std::string message;
};

[[noreturn]] void usage_error(const std::string& message) { throw UsageError{message}; }

struct Options {
  std::uint16_t port = 888;
  std::optional<std::string> trace;
  std::optional<double> period;
  std::optional<double> amplitude;
  std::vector<std::string> words;    // the command and its arguments
  std::vector<std::string> program;  // after "--"
  bool dashdash = false;
};

double number_option(const std::string& option, const std::string& text) {
  double value = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (err != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    usage_error(option + " takes a number, not '" + text + "'");
  }
  return value;
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      o.dashdash = true;
      for (int j = i + 1; j < argc; ++j) o.program.emplace_back(argv[j]);
      break;
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (arg == "--version") {
      std::printf("korvasim %s\n", KORVA_VERSION);
      std::exit(0);
    }
    std::string value;
    const auto eq = arg.find('=');
    const bool has_value = arg.rfind("--", 0) == 0 && eq != std::string::npos;
    const std::string name = has_value ? arg.substr(0, eq) : arg;
    auto take = [&]() {
      if (has_value) return arg.substr(eq + 1);
      if (i + 1 >= argc) usage_error(name + " needs a value");
      return std::string(argv[++i]);
    };
    if (name == "--port") {
      value = take();
      const auto port = parse_port(value);
      if (!port) {
        usage_error("'" + value + "' is not a port address: give it in decimal (888) or hexadecimal (0x378)");
      }
      o.port = *port;
    } else if (name == "--trace") {
      o.trace = take();
    } else if (name == "--period") {
      o.period = number_option(name, take());
    } else if (name == "--amplitude") {
      o.amplitude = number_option(name, take());
    } else if (name.size() > 1 && name[0] == '-' && !(name.size() > 1 && std::isdigit(name[1]))) {
      usage_error("unknown option '" + name + "'");
    } else {
      o.words.push_back(arg);
    }
  }
  return o;
}

void expect_words(const Options& o, std::size_t count, const char* form) {
  if (o.words.size() != count) usage_error(std::string("usage: korvasim ") + form);
}

void no_wave_options(const Options& o) {
  if (o.period || o.amplitude) usage_error("--period and --amplitude belong to 'korvasim wave'");
}

Input input_arg(const std::string& name) {
  if (auto in = input_from_name(name)) return *in;
  usage_error("no input named '" + name + "'; the inputs are temp light r v ext1 ext2 ext3 ext4");
}

std::uint8_t count_arg(const std::string& text) {
  unsigned value = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || err != std::errc() || end != text.data() + text.size() || value > 255) {
    usage_error("'" + text + "' is not a count: give a whole number from 0 to 255");
  }
  return static_cast<std::uint8_t>(value);
}

bool on_off_arg(const std::string& text) {
  if (text == "on") return true;
  if (text == "off") return false;
  usage_error("'" + text + "' is neither on nor off");
}

double volts(std::uint8_t count) { return count / kCountsPerVolt; }

// ---- Commands on the board ---------------------------------------------------

int cmd_set(const Options& o) {
  expect_words(o, 3, "set NAME COUNT");
  no_wave_options(o);
  const Input in = input_arg(o.words[1]);
  const std::uint8_t count = count_arg(o.words[2]);
  Board::attach(o.port).set_input(in, count);
  return 0;
}

int cmd_get(const Options& o) {
  expect_words(o, 2, "get NAME");
  no_wave_options(o);
  const std::string& name = o.words[1];
  if (name == "out1" || name == "out2") {
    std::printf("%u\n", Board::attach(o.port).output(name == "out1" ? 0 : 1));
    return 0;
  }
  const auto in = input_from_name(name);
  if (!in) {
    usage_error("nothing named '" + name +
                "'; the inputs are temp light r v ext1 ext2 ext3 ext4, the outputs out1 out2");
  }
  std::printf("%u\n", Board::attach(o.port).input_now(*in));
  return 0;
}

int cmd_show(const Options& o) {
  expect_words(o, 1, "show");
  no_wave_options(o);
  Board board = Board::attach(o.port);
  std::printf("Virtual Korvalab board at %s (%u)\n\n", port_hex(o.port).c_str(), o.port);
  std::printf("%-7s %5s %6s  %s\n", "input", "count", "volts", "setting");
  for (int i = 0; i < kInputCount; ++i) {
    const auto in = static_cast<Input>(i);
    const std::uint8_t now = board.input_now(in);
    const Waveform w = board.waveform(in);
    std::string setting = std::to_string(board.input_setting(in));
    if (w.kind != WaveKind::Constant) {
      char buf[96];
      std::snprintf(buf, sizeof buf, " %s, period %g s, amplitude %g", std::string(wave_kind_name(w.kind)).c_str(),
                    w.period_s, w.amplitude);
      setting += buf;
    }
    std::printf("%-7s %5u %6.2f  %s\n", std::string(input_name(in)).c_str(), now, volts(now), setting.c_str());
  }
  std::printf("\n%-7s %5s %6s  %s\n", "output", "count", "volts", "enabled");
  for (int chip = 0; chip < 2; ++chip) {
    const std::uint8_t v = board.output(chip);
    std::printf("%-7s %5u %6.2f  %s\n", chip == 0 ? "out1" : "out2", v, volts(v),
                board.output_enabled(chip) ? "on" : "off");
  }
  std::string faults;
  for (int chip = 0; chip < 2; ++chip) {
    if (board.absent(chip)) faults += (faults.empty() ? "" : ", ") + std::string("chip ") + std::to_string(chip) + " absent";
  }
  if (board.sda_held_low()) faults += (faults.empty() ? "" : ", ") + std::string("SDA held low");
  std::printf("\nfaults: %s\n", faults.empty() ? "none" : faults.c_str());
  std::printf("transactions %llu\n", static_cast<unsigned long long>(board.transactions()));
  return 0;
}

int cmd_wave(const Options& o) {
  expect_words(o, 3, "wave NAME KIND [--period SECONDS] [--amplitude COUNTS]");
  const Input in = input_arg(o.words[1]);
  const auto kind = wave_kind_from_name(o.words[2]);
  if (!kind) usage_error("no waveform named '" + o.words[2] + "'; the kinds are constant, sine, ramp and noise");
  Waveform w;
  w.kind = *kind;
  w.period_s = o.period.value_or(10.0);
  w.amplitude = *kind == WaveKind::Constant ? o.amplitude.value_or(0.0) : o.amplitude.value_or(20.0);
  if (!(w.period_s > 0.0) || w.period_s > 1e6) usage_error("--period must be above 0 and at most 1000000 seconds");
  if (!(w.amplitude >= 0.0) || w.amplitude > 255.0) usage_error("--amplitude must be from 0 to 255 counts");
  Board::attach(o.port).set_waveform(in, w);
  return 0;
}

int cmd_absent(const Options& o) {
  expect_words(o, 3, "absent CHIP on|off");
  no_wave_options(o);
  const std::string& chip = o.words[1];
  if (chip != "0" && chip != "1") usage_error("no chip '" + chip + "'; the board has chips 0 and 1");
  const bool absent = on_off_arg(o.words[2]);
  Board::attach(o.port).set_absent(chip == "0" ? 0 : 1, absent);
  return 0;
}

int cmd_sda_low(const Options& o) {
  expect_words(o, 2, "sda-low on|off");
  no_wave_options(o);
  const bool held = on_off_arg(o.words[1]);
  Board::attach(o.port).set_sda_held_low(held);
  return 0;
}

int cmd_reset(const Options& o) {
  expect_words(o, 1, "reset");
  no_wave_options(o);
  if (const auto why = korva::sim::reset_board(o.port)) {
    std::fprintf(stderr,
                 "korvasim: made the board anew at power-on beside the old one: %s. Programs still running on "
                 "the old one no longer share the board with the others: start them again\n",
                 why->c_str());
  }
  return 0;
}

// ---- The launcher ----------------------------------------------------------------

fs::path executable_dir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(".") : self.parent_path();
}

// The virtual board's libio.so: in the build tree it sits in io/ beside
// korvasim; installed, korvasim is in bin/ and the library in
// lib/korvalab/sim/ (KORVASIM_IO_FROM_BIN, relative to bin/).
std::optional<fs::path> virtual_io_dir(const fs::path& exe_dir) {
  for (const fs::path& dir : {exe_dir / "io", exe_dir / KORVASIM_IO_FROM_BIN}) {
    std::error_code ec;
    if (fs::is_regular_file(dir / "libio.so", ec)) return fs::weakly_canonical(dir, ec);
  }
  return std::nullopt;
}

std::optional<fs::path> first_existing(std::initializer_list<fs::path> candidates) {
  for (const fs::path& p : candidates) {
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

// Whether the user's registry names the board control's ProgID, with a library
// that is still there.
bool control_registered() {
  try {
    const auto record = korva::automation::find_class("KorvalabOCX.Korva");
    std::error_code ec;
    return record && fs::is_regular_file(record->library, ec);
  } catch (const std::exception&) {
    return false;
  }
}

// First use of the launcher: lab programs create their board control through the
// user's registry, so register it there when nobody has yet. The registering tool
// and the control library are looked for beside korvasim (installed: bin/ and
// lib/korvalab/; build tree: tools/ and control/). Without them there is nothing
// to register and the launcher goes on; a program that needs the control then
// reports that it cannot create it.
void register_control_on_first_use(const fs::path& exe_dir) {
  const auto regsvr = first_existing({exe_dir / "korva-regsvr", exe_dir / "../tools/korva-regsvr"});
  if (!regsvr) return;
  const auto control = first_existing({exe_dir / KORVASIM_LIB_FROM_BIN / "libKorvalab.so",
                                       exe_dir / "../control/libKorvalab.so"});
  if (!control || control_registered()) return;
  const std::string tool = regsvr->string();
  const std::string library = fs::weakly_canonical(*control).string();
  char* args[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(library.c_str()), nullptr};
  // What the tool says goes to stderr: stdout belongs to the program run next.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  pid_t pid = 0;
  int status = 0;
  const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "korvasim: could not register the board control %s with %s; going on\n", library.c_str(),
                 tool.c_str());
  }
}

// With a trace, korvasim stays to see the program end, so that it can say when
// no program touched the port. It passes on what the program's exit says (its
// status, or the signal that ended it), and a signal another process sends
// korvasim; a signal from the terminal reaches the program by itself.
int run_and_check_trace(std::vector<char*>& args, const std::string& trace) {
  sigset_t handled, old_mask;
  sigemptyset(&handled);
  for (int sig : {SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&handled, sig);
  sigprocmask(SIG_BLOCK, &handled, &old_mask);
  std::signal(SIGCHLD, SIG_DFL);  // an ignored SIGCHLD would leave nothing to wait for
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setsigmask(&attr, &old_mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) {
    std::fprintf(stderr, "korvasim: cannot run %s: %s\n", args[0], std::strerror(spawned));
    return 127;
  }
  int status = 0;
  for (;;) {
    siginfo_t info{};
    if (sigwaitinfo(&handled, &info) < 0) continue;
    if (info.si_signo != SIGCHLD) {
      if (info.si_code == SI_USER || info.si_code == SI_QUEUE) kill(pid, info.si_signo);
      continue;
    }
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      std::fprintf(stderr, "korvasim: lost sight of %s: %s\n", args[0], std::strerror(errno));
      return 1;
    }
  }
  std::error_code ec;
  if (fs::file_size(trace, ec) == 0 && !ec) {
    std::fprintf(stderr, "korvasim: no port access: the trace %s is empty\n", trace.c_str());
  }
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    std::signal(sig, SIG_DFL);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    raise(sig);
    return 128 + sig;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int cmd_run(const Options& o) {
  expect_words(o, 1, "run [--port ADDR] [--trace FILE.vcd] -- PROGRAM [ARGS...]");
  no_wave_options(o);
  if (!o.dashdash || o.program.empty()) usage_error("usage: korvasim run [--port ADDR] [--trace FILE.vcd] -- PROGRAM [ARGS...]");
  const fs::path exe_dir = executable_dir();
  const auto io_dir = virtual_io_dir(exe_dir);
  if (!io_dir) {
    std::fprintf(stderr,
                 "korvasim: the virtual board's libio.so is missing (looked in %s and %s); reinstall Korvalab\n",
                 (exe_dir / "io").c_str(), (exe_dir / KORVASIM_IO_FROM_BIN).c_str());
    return 1;
  }
  std::string trace;
  if (o.trace) {
    // Made here, empty, so that a file that cannot be written is reported before
    // the program starts; the first program that touches the port fills it.
    std::FILE* f = std::fopen(o.trace->c_str(), "w");
    if (!f) {
      std::fprintf(stderr, "korvasim: cannot write the trace %s: %s\n", o.trace->c_str(), std::strerror(errno));
      return kUsageError;
    }
    std::fclose(f);
    std::error_code ec;
    trace = fs::absolute(*o.trace, ec).string();
    setenv("KORVASIM_TRACE", trace.c_str(), 1);
  } else {
    unsetenv("KORVASIM_TRACE");
  }
  register_control_on_first_use(exe_dir);

  std::string path = io_dir->string();
  if (const char* old = std::getenv("LD_LIBRARY_PATH"); old && *old) path += std::string(":") + old;
  setenv("LD_LIBRARY_PATH", path.c_str(), 1);
  setenv("KORVASIM_PORT", std::to_string(o.port).c_str(), 1);

  std::vector<char*> args;
  for (const std::string& a : o.program) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  if (!trace.empty()) return run_and_check_trace(args, trace);
  execvp(args[0], args.data());
  std::fprintf(stderr, "korvasim: cannot run %s: %s\n", args[0], std::strerror(errno));
  return 127;
}

// The panel is a Qt program of its own, installed beside korvasim.
int cmd_panel(const Options& o) {
  expect_words(o, 1, "panel");
  no_wave_options(o);
  const std::string panel = (executable_dir() / "korvasim-panel").string();
  const std::string port = std::to_string(o.port);
  char* args[] = {const_cast<char*>(panel.c_str()), const_cast<char*>("--port"), const_cast<char*>(port.c_str()),
                  nullptr};
  execv(args[0], args);
  std::fprintf(stderr, "korvasim: cannot run the panel %s: %s\n", args[0], std::strerror(errno));
  return 127;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse(argc, argv);
    if (o.words.empty()) usage_error("no command given");
    const std::string& cmd = o.words[0];
    if (cmd != "run" && (o.dashdash || o.trace)) usage_error("-- and --trace belong to 'korvasim run'");
    if (cmd == "run") return cmd_run(o);
    if (cmd == "set") return cmd_set(o);
    if (cmd == "get") return cmd_get(o);
    if (cmd == "show") return cmd_show(o);
    if (cmd == "wave") return cmd_wave(o);
    if (cmd == "absent") return cmd_absent(o);
    if (cmd == "sda-low") return cmd_sda_low(o);
    if (cmd == "reset") return cmd_reset(o);
    if (cmd == "panel") return cmd_panel(o);
    usage_error("no command '" + cmd + "'");
  } catch (const UsageError& e) {
    std::fprintf(stderr, "korvasim: %s\nTry 'korvasim --help'.\n", e.message.c_str());
    return kUsageError;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvasim: %s\n", e.what());
    return 1;
  }
}
