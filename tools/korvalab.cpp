// korvalab: the launcher of the lab programs, what the desktop entries call. It
// opens a lab program on the board the lab uses: the virtual board (with its
// panel), the real board on the parallel port, or a board on a Linux I2C adapter;
// and always with the board control and the bus driver of its own installation
// (or build tree), whatever a user has registered.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board_setting.h"
#include "own_board.h"
#include "korva/automation/registry.h"
#include "korva/portio/ports.h"
#include "korva/tools/child_process.h"
#include "korva/tools/command_line.h"
#include "korva/tools/output.h"

namespace fs = std::filesystem;
namespace kt = korva::tools;

namespace {

struct Program {
  std::string_view name;
  std::string_view what;
};

// The lab programs (cmake/KorvaLabPrograms.cmake).
constexpr Program kPrograms[] = {
#include "korvalab_programs.inc"
};

constexpr const char* kUsage =
    "Usage: korvalab [--virtual | --hardware] [--no-panel] [--trace FILE.vcd] [--menu] PROGRAM [OPTION...]\n"
    "  or:  korvalab class add-pc NAME | add-teacher [OPTION...]\n"
    "  or:  korvalab --list | --board | --help | --version\n"
    "\n"
    "Opens the lab program PROGRAM on the lab's board, with the board control and the\n"
    "bus driver of this installation, whatever a user has registered. Options after\n"
    "PROGRAM are its own (recorder --help lists the recorder's, serve --help the\n"
    "server's: serve shows the board in a web browser; share --help the class's:\n"
    "share shares it with the class over the class's MQTT broker). korvalab class\n"
    "gives the class's broker a login for a PC (class --help).\n"
    "\n"
    "  --virtual       on the virtual board, with the board's panel beside the\n"
    "                  program (closed with it)\n"
    "  --hardware      on the real board, on the parallel port\n"
    "  --no-panel      on the virtual board, without the panel\n"
    "  --trace FILE    record the bus lines of the virtual board as a VCD file\n"
    "  --menu          also show an error that keeps the program from starting in\n"
    "                  a message box (the menu entries use it)\n"
    "  --list          list the lab programs\n"
    "  --board         say which board the programs open on, and which setting\n"
    "                  chose it\n"
    "\n"
    "Without --virtual or --hardware, the board setting chooses: the user's own in\n"
    "$XDG_CONFIG_HOME/korvalab/board (~/.config/korvalab/board), else the lab's in\n"
    "korvalab/board of a folder of $XDG_CONFIG_DIRS or in /etc/korvalab/board, else\n"
    "the virtual board. A setting file holds one line:\n"
    "  virtual          the virtual board (korvasim)\n"
    "  hardware         the real board on the parallel port\n"
    "  i2c DEVICE       a board on a Linux I2C adapter, e.g. i2c /dev/i2c-1\n"
    "Blank lines and lines starting with # are ignored.\n"
    "\n"
    "Exit status: the program's own; 64 for a bad command line or board setting,\n"
    "1 when a part of the installation is missing.\n";

struct Missing {
  std::string text;
};

fs::path executable_dir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(".") : self.parent_path();
}

// The first of `candidates` that exists, made canonical; or nothing.
std::optional<fs::path> first_existing(std::initializer_list<fs::path> candidates) {
  for (const fs::path& p : candidates) {
    std::error_code ec;
    if (fs::exists(p, ec)) return fs::weakly_canonical(p, ec);
  }
  return std::nullopt;
}

std::string joined(std::initializer_list<fs::path> paths) {
  std::string text;
  for (const fs::path& p : paths) text += (text.empty() ? "" : " and ") + p.lexically_normal().string();
  return text;
}

// A part of this tree: where the build tree keeps it (relative to tools/) or where
// the installation does (relative to bin/).
fs::path part(const fs::path& dir, const fs::path& in_build, const fs::path& installed, const fs::path& inside,
              const char* what) {
  const std::initializer_list<fs::path> candidates = {dir / installed / inside, dir / in_build / inside};
  if (auto found = first_existing(candidates)) return *found;
  throw Missing{std::string(what) + " is missing (looked for " + joined(candidates) + ")"};
}

const Program* find_program(std::string_view name) {
  for (const Program& p : kPrograms)
    if (p.name == name) return &p;
  return nullptr;
}

std::string program_names() {
  std::string text;
  for (const Program& p : kPrograms) text += (text.empty() ? "" : ", ") + std::string(p.name);
  return text;
}

// Started from the menu (--menu), an error has nobody reading standard error:
// it is shown in a message box too, titled with the program it kept from
// starting. The box is a small program of the tree (korvalab-box); without it or
// a display, standard error is all there is.
struct MenuBox {
  bool wanted = false;
  std::string caption = "Korvalab";
};
MenuBox g_menu;

void show_in_box(const std::string& text) {
  if (!g_menu.wanted) return;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0')) return;
  const fs::path dir = executable_dir();
  const auto box = first_existing({dir / KORVALAB_LABS_FROM_BIN / "korvalab-box", dir / "korvalab-box"});
  if (!box) return;
  const std::string program = box->string();
  char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(g_menu.caption.c_str()),
                  const_cast<char*>(text.c_str()), nullptr};
  // The box ends with the launcher, should the launcher be killed while it waits.
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  pid_t pid = 0;
  if (kt::start_child(args, mask, false, pid) != 0) return;
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Says an error that keeps the program from starting, and returns `status`.
int tell(const std::string& text, int status) {
  std::fprintf(stderr, "korvalab: %s\n", text.c_str());
  show_in_box(text);
  return status;
}

[[noreturn]] void run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  std::exit(tell(std::string("cannot run ") + argv[0] + ": " + std::strerror(errno), 127));
}

constexpr kt::OptionSpec kOptions[] = {
    {"help", 'h', false},     {"version", '\0', false},  {"list", '\0', false},     {"board", '\0', false},
    {"virtual", '\0', false}, {"hardware", '\0', false}, {"no-panel", '\0', false}, {"trace", '\0', true},
    {"menu", '\0', false},
};

// The programs that take a command line of their own: what follows their name
// is theirs (the recorder's --inputs, --seconds, ...), not the launcher's.
constexpr std::string_view kProgramsWithOptions[] = {"recorder", "serve", "share", "class"};

// Where the launcher's own words end: just after the program's name, when the
// program takes options of its own; otherwise at the end.
int launcher_words_end(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") return argc;
    if (word == "--trace") {
      ++i;
      continue;
    }
    if (word.empty() || word.front() == '-') continue;
    for (const std::string_view program : kProgramsWithOptions)
      if (word == program) return i + 1;
    return argc;
  }
  return argc;
}

int launch(int argc, char** argv) {
  const int own_end = launcher_words_end(argc, argv);
  const std::vector<std::string> program_options(argv + own_end, argv + argc);
  const kt::CommandLine line = kt::parse_command_line(own_end, argv, kOptions);
  if (line.has("help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line.has("version")) {
    std::printf("korvalab %s\n", KORVA_VERSION);
    return 0;
  }
  if (line.has("list")) {
    for (const Program& p : kPrograms)
      std::printf("%-18.*s %.*s\n", static_cast<int>(p.name.size()), p.name.data(), static_cast<int>(p.what.size()),
                  p.what.data());
    return 0;
  }
  if (line.has("virtual") && line.has("hardware")) kt::usage_error("--virtual and --hardware: choose one");
  std::optional<kt::Board> forced;
  if (line.has("virtual")) forced = kt::Board{kt::BoardKind::Virtual, {}};
  if (line.has("hardware")) forced = kt::Board{kt::BoardKind::Hardware, {}};
  if (line.has("board")) {
    const kt::BoardChoice choice = kt::choose_board(forced);
    std::printf("%s (%s)\n", kt::board_text(choice.board).c_str(), choice.source.c_str());
    return 0;
  }
  std::optional<std::string> trace;
  for (const auto& [name, value] : line.options)
    if (name == "trace") trace = value;
  std::vector<std::string> words = line.words;
  words.insert(words.end(), line.after_dashdash.begin(), line.after_dashdash.end());
  if (words.empty()) kt::usage_error("no program named; the programs are: " + program_names());
  const std::string name = words.front();
  if (g_menu.wanted) g_menu.caption = name;
  // The broker's logins of a class: korvalab share's own command, on no board.
  if (name == "class" && words.size() == 1) {
    const fs::path share = part(executable_dir(), "../labs/share", KORVALAB_LABS_FROM_BIN, "share", "korvalab share");
    std::vector<std::string> command = {share.string(), "class"};
    command.insert(command.end(), program_options.begin(), program_options.end());
    run(command);
  }
  if (find_program(name) == nullptr)
    kt::usage_error("no lab program named '" + name + "'; the programs are: " + program_names());
  if (words.size() > 1) kt::usage_error("one program at a time, not '" + words[1] + "' too");

  const kt::BoardChoice choice = kt::choose_board(forced);
  if (trace && choice.board.kind != kt::BoardKind::Virtual)
    kt::usage_error("--trace records the virtual board's lines, and the board here is " + kt::board_text(choice.board) +
                    " (" + choice.source + ")");

  const fs::path dir = executable_dir();
  const fs::path program =
      part(dir, "../labs/" + name, KORVALAB_LABS_FROM_BIN, name, ("the lab program " + name).c_str());
  std::vector<std::string> command;
  if (choice.board.kind == kt::BoardKind::Virtual) {
    // korvasim run gives the program its tree's records itself.
    const fs::path korvasim = part(dir, "../sim", ".", "korvasim", "the virtual board's korvasim");
    command = {korvasim.string(), "run"};
    // A program asked only for its help or version shows no board.
    const bool only_asked = std::any_of(program_options.begin(), program_options.end(), [](const std::string& o) {
      return o == "--help" || o == "-h" || o == "--version";
    });
    if (!line.has("no-panel") && !only_asked) command.emplace_back("--panel");
    if (trace) command.insert(command.end(), {"--trace", *trace});
    command.emplace_back("--");
  } else {
    const fs::path records =
        part(dir, "../share/korvalab", KORVALAB_RECORDS_FROM_BIN, "ProgID", "the board control's records")
            .parent_path();
    setenv(korva::automation::kLauncherRecordsVariable, records.c_str(), 1);
    setenv(kt::kLauncherBoardVariable, kt::board_text(choice.board).c_str(), 1);
    // A lab's ports file that cannot be read is told now, not at the program's first reading.
    if (choice.board.kind == kt::BoardKind::Hardware) {
      if (const std::string problem = korva::portio::machine_ports_file_problem(); !problem.empty())
        throw kt::BadSetting(problem);
    }
    if (choice.board.kind == kt::BoardKind::I2c) {
      const fs::path driver =
          part(dir, "../driver/i2cdev", KORVALAB_I2C_FROM_BIN, "libKorva_i2c.so", "the I2C build of the bus driver");
      std::string path = driver.parent_path().string();
      if (const char* old = std::getenv("LD_LIBRARY_PATH"); old != nullptr && *old != '\0')
        path += ":" + std::string(old);
      setenv("LD_LIBRARY_PATH", path.c_str(), 1);
      setenv("KORVA_I2C_DEVICE", choice.board.device.c_str(), 1);
    }
  }
  command.push_back(program.string());
  command.insert(command.end(), program_options.begin(), program_options.end());
  run(command);
}

}  // namespace

int main(int argc, char** argv) {
  korva::tools::fail_writes_past_the_file_size_limit();
  // Known before the command line is read, so that a bad one is shown too.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], "--menu") == 0) g_menu.wanted = true;
  try {
    // Only --help, --version, --list and --board return: what they print must
    // reach standard output, as in the other tools.
    return kt::finish_output("korvalab", launch(argc, argv));
  } catch (const kt::UsageError& e) {
    std::fprintf(stderr, "korvalab: %s\nTry 'korvalab --help'.\n", e.message.c_str());
    show_in_box(e.message);
    return kt::kExitUsage;
  } catch (const kt::BadSetting& e) {
    return tell(e.what(), kt::kExitUsage);
  } catch (const Missing& e) {
    return tell(e.text + "; reinstall Korvalab (or build it)", 1);
  } catch (const std::exception& e) {
    return tell(e.what(), 1);
  }
}
