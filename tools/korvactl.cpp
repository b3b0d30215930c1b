// korvactl: the Korvalab board from a shell, through the board control created
// by ProgID and called by DISPID, the same path the lab programs take.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <string_view>
#include <vector>

#include "capture_command.h"
#include "elf_section.h"
#include "own_board.h"
#include "korva/automation/create.h"
#include "korva/automation/library_search.h"
#include "korva/automation/registry.h"
#include "korva/automation/runtime_error.h"
#include "korva/board/facts.h"
#include "korva/control/korva_members.h"
#include "korva/portio/ports.h"
#include "korva/tools/command_line.h"
#include "korva/tools/csv_table.h"
#include "korva/tools/output.h"
#include "korva/tools/volts_text.h"

namespace ka = korva::automation;
namespace kc = korva::control;

namespace {

constexpr int kExitRuntimeError = 1;
constexpr int kExitRefusedPort = 2;
constexpr int kExitOffline = 1;  // online: no converter answered
using korva::tools::kExitUsage;
using korva::tools::usage_error;
using korva::tools::UsageError;

constexpr const char* kDriverFile = "libKorva_i2c.so";  // the name the control loads

constexpr const char* kUsage =
    "Usage: korvactl [--virtual | --hardware] [--port ADDR] read [NAME...]\n"
    "       korvactl [--port ADDR] online\n"
    "       korvactl [--port ADDR] write out1|out2 VALUE\n"
    "       korvactl [--port ADDR] watch [--interval SECONDS] [--count N] [--header] [--volts]\n"
    "                [--decimal-comma] [NAME...]\n"
    "       korvactl [--port ADDR] capture [--rate HZ|max] [--count N | --seconds S]\n"
    "                [--trigger NAME:LEVEL:rising|falling [--pre N] [--timeout S]]\n"
    "                [--volts] [NAME...]\n"
    "       korvactl ports\n"
    "       korvactl --help | --version\n"
    "\n"
    "Reads and drives the Korvalab board through its board control (KorvalabOCX.Korva).\n"
    "Options may come before or after the command; -- ends them.\n"
    "\n"
    "  read     prints one line \"NAME VALUE\" per input channel (a count 0..255);\n"
    "           all eight when none is named\n"
    "  online   prints true when either converter answers (exit status 0), else\n"
    "           false (exit status 1)\n"
    "  write    sets analog output out1 (chip 0) or out2 (chip 1) to VALUE, a whole\n"
    "           number from 0 to 255 (2.5 is refused, not rounded)\n"
    "  ports    prints which parallel port device each of the port addresses 0x378,\n"
    "           0x278 and 0x3BC reaches on this machine, and why: the port at that\n"
    "           base, a port card's port in order, or /etc/korvalab/ports\n"
    "  watch    prints one CSV line per sample: the time (ISO 8601 local time to\n"
    "           the millisecond, no UTC offset, so that a spreadsheet reads it as a\n"
    "           date and time), the seconds since the first sample (t_s), then\n"
    "           the channels' counts in the order named (all\n"
    "           eight when none is named); every SECONDS (default 1), N times\n"
    "           (default: until interrupted; Ctrl-C or SIGTERM ends it after the\n"
    "           sample in progress, with exit status 0); a watch held up (stopped\n"
    "           and continued) skips the samples it missed\n"
    "           --header  first a line naming the columns: time,t_s,temp,light,...\n"
    "           --volts   after the counts, each channel in volts (NAME_V, 0.0###)\n"
    "           --decimal-comma  for a spreadsheet that writes 2,5: ';' between\n"
    "                     the columns, and t_s and volts as \"2,5\" (quoted)\n"
    "  capture  samples at a steady rate (--rate HZ, default 1000) or at the bus's\n"
    "           own pace (--rate max: a held read, one input or up to four of one\n"
    "           chip), as CSV: the header t_s,NAME... (NAME_V columns too with\n"
    "           --volts), then one row per sample, t_s its seconds from the first\n"
    "           sample with six decimals; N samples, or S seconds, or until Ctrl-C\n"
    "           or SIGTERM (status 0, said on standard error). --trigger starts\n"
    "           when NAME crosses LEVEL (a count), rising or falling, and --pre N\n"
    "           keeps the N samples before it (t_s below 0, the trigger sample at\n"
    "           0); the trigger is armed only once those N samples are in, so a\n"
    "           crossing among them is not the trigger. --timeout S gives up a\n"
    "           trigger that has not come in S seconds (default: wait for ever):\n"
    "           no rows, status 1, as for a signal that ends the wait. Grid points\n"
    "           the capture could not keep up with are skipped and counted on\n"
    "           standard error; a converter that does not answer reads 255 and\n"
    "           makes the status 1\n"
    "\n"
    "NAME is one of temp light r v ext1 ext2 ext3 ext4.\n"
    "\n"
    "The board is the lab programs' (korvalab --board says which): --virtual or\n"
    "--hardware chooses, else the board setting ~/.config/korvalab/board, else\n"
    "/etc/korvalab/board (see korvalab --help), else the virtual board. Run by a\n"
    "launcher (korvasim run), korvactl uses the launcher's board.\n"
    "--port ADDR (or --port=ADDR) goes to the control's port address property,\n"
    "ParallelPortAddress, as a lab program's would: the control takes 888, 956 and\n"
    "632, in the forms its number reader knows (888, &H378, \" 888 \", &H3BC, &H278)\n"
    "and refuses any other. A C-style hexadecimal address (0x378) is passed on as\n"
    "&H378. Without it the control uses 888.\n"
    "\n"
    "Exit status: 0 done; 1 run-time error (number and description on standard\n"
    "error), standard output that could not be written (a full disk: watch stops\n"
    "at the first line lost), or online found no converter; 2 port address\n"
    "refused; 64 bad command line or board setting.\n"
    "On the virtual board: korvactl --virtual read light\n";

constexpr korva::tools::OptionSpec kOptions[] = {
    {"help", 'h', false},     {"version", '\0', false}, {"port", '\0', true},   {"interval", '\0', true},
    {"count", '\0', true},    {"header", '\0', false},  {"volts", '\0', false},   {"virtual", '\0', false},
    {"hardware", '\0', false}, {"rate", '\0', true},    {"seconds", '\0', true},  {"trigger", '\0', true},
    {"pre", '\0', true},       {"decimal-comma", '\0', false}, {"timeout", '\0', true},
};
constexpr const char* kWatchOptions[] = {"interval", "count", "header", "volts", "decimal-comma"};

struct Channel {
  const char* name;
  int number;
};
// The board's inputs by name (korva/board/facts.h), channel n the (n-1)th.
constexpr auto kChannels = [] {
  std::array<Channel, korva::board::kInputCount> all{};
  for (int i = 0; i < korva::board::kInputCount; ++i)
    all[static_cast<std::size_t>(i)] = {korva::board::kInputNames[static_cast<std::size_t>(i)].data(), i + 1};
  return all;
}();

// The container's site for a console: a message box is its text on standard error.
class ConsoleSite : public ka::PlainSite {
 public:
  int message_box(std::string_view text, int style, std::string_view caption) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return PlainSite::message_box(text, style, caption);
  }
};

const Channel& channel_named(std::string_view name) {
  for (const auto& c : kChannels)
    if (name == c.name) return c;
  usage_error("unknown channel '" + std::string(name) + "' (one of temp light r v ext1 ext2 ext3 ext4)");
}

std::vector<Channel> channels_named(const std::vector<std::string>& names) {
  if (names.empty()) return {std::begin(kChannels), std::end(kChannels)};
  std::vector<Channel> out;
  for (const auto& n : names) out.push_back(channel_named(n));
  return out;
}

unsigned read_channel(ka::Control& korva, const Channel& c) {
  return ka::to_byte(korva.get(kc::channel_dispid(c.number)));
}

double parse_seconds(const std::string& text) {
  const auto v = korva::tools::decimal_number(text);
  if (!v || !(*v >= 0) || *v > 86400) usage_error("--interval wants seconds from 0 to 86400, not '" + text + "'");
  return *v;
}

long parse_count(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < 1)
    usage_error("--count wants a whole number of samples from 1, not '" + text + "'");
  return v;
}

int run_read(ka::Control& korva, const std::vector<std::string>& names) {
  for (const auto& c : channels_named(names)) std::printf("%s %u\n", c.name, read_channel(korva, c));
  return 0;
}

struct WatchOptions {
  double interval = 1;
  long count = -1;  // until interrupted
  bool header = false;
  bool volts = false;
  korva::tools::CsvStyle style = korva::tools::CsvStyle::DecimalPoint;
  std::vector<Channel> channels;
};

WatchOptions parse_watch(const korva::tools::CommandLine& line, const std::vector<std::string>& names) {
  WatchOptions w;
  for (const auto& o : line.options) {
    if (o.name == "interval") w.interval = parse_seconds(o.value);
    if (o.name == "count") w.count = parse_count(o.value);
  }
  w.header = line.has("header");
  w.volts = line.has("volts");
  if (line.has("decimal-comma")) w.style = korva::tools::CsvStyle::DecimalComma;
  w.channels = channels_named(names);
  return w;
}

// The columns' names: time, t_s, the channels, then their volts when asked.
std::string watch_header(const WatchOptions& w) {
  korva::tools::CsvLine line(w.style);
  line.text("time").text("t_s");
  for (const auto& c : w.channels) line.text(c.name);
  if (w.volts)
    for (const auto& c : w.channels) line.text(std::string(c.name) + "_V");
  return line.finish();
}

// Waits until `due` (not at all when it is null) for SIGINT or SIGTERM, which
// are blocked: true when one has come. A signal that came while a sample was
// being read is pending and is taken here, so none is lost between samples.
bool stop_requested(const sigset_t& stop_signals, const timespec* due) {
  for (;;) {
    timespec left{};
    if (due != nullptr) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long long ns = (due->tv_sec - now.tv_sec) * 1000000000LL + (due->tv_nsec - now.tv_nsec);
      if (ns > 0) left = {static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    }
    if (sigtimedwait(&stop_signals, nullptr, &left) > 0) return true;
    if (errno == EAGAIN) return false;  // due, and no signal
  }
}

long long nanoseconds(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }
timespec from_nanoseconds(long long ns) {
  return {static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
}

// The time the sample after the one due at `due` falls due: one step later on the
// grid from the start, so the interval does not drift. A watch that was held up
// for longer than a step (stopped and continued, a slow read) skips the samples
// it missed and goes on at the next step of the grid still ahead, instead of
// taking them all at once.
timespec next_due(const timespec& due, long long step_ns) {
  long long next = nanoseconds(due) + step_ns;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (step_ns > 0 && next < nanoseconds(now)) next += (nanoseconds(now) - next) / step_ns * step_ns + step_ns;
  return from_nanoseconds(next);
}

// Ctrl-C or SIGTERM ends the watch after the sample in progress, and korvactl
// returns as from any other command: the control is released, and on the
// virtual board the trace is completed. A line that cannot be written ends it
// at once (OutputError): nobody would see the samples after it.
int run_watch(ka::Control& korva, const WatchOptions& w) {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  const auto step_ns = static_cast<long long>(w.interval * 1e9);
  if (w.header) korva::tools::write_now(watch_header(w));
  timespec first{};
  for (long n = 0; w.count < 0 || n < w.count; ++n) {
    if (n > 0) due = next_due(due, step_ns);
    if (stop_requested(stop_signals, n > 0 ? &due : nullptr)) break;
    timespec now{};
    timespec elapsed{};
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_MONOTONIC, &elapsed);
    if (n == 0) first = elapsed;
    korva::tools::CsvLine line(w.style);
    line.text(korva::tools::local_time_text(now))
        .number(korva::tools::seconds_text(nanoseconds(elapsed) - nanoseconds(first)));
    std::vector<unsigned> counts;
    for (const auto& c : w.channels) counts.push_back(read_channel(korva, c));
    for (unsigned count : counts) line.text(std::to_string(count));
    if (w.volts)
      for (unsigned count : counts) line.number(korva::tools::volts_text(static_cast<std::uint8_t>(count)));
    korva::tools::write_now(line.finish());
  }
  return 0;
}

// The driver's version record, "FileVersion=...\nProductVersion=...\n" and a
// NUL, as "FileVersion ..., ProductVersion ...".
std::string version_record_text(std::string record) {
  record.resize(std::min(record.find('\0'), record.size()));
  std::string out;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    if (const auto eq = line.find('='); eq != std::string::npos) line[eq] = ' ';
    out += (out.empty() ? "" : ", ") + line;
  }
  return out;
}

// The bus driver the board control loads at its first driver call: the first
// on the control's own search path (--version makes no driver call).
void print_driver_version(const std::filesystem::path& control) {
  std::filesystem::path driver;
  if (!control.empty()) {
    std::error_code ec;
    driver = ka::find_needed_library(std::filesystem::weakly_canonical(control, ec), kDriverFile);
  }
  if (driver.empty()) {
    std::printf(control.empty() ? "bus driver: %s is looked for where the board control is\n"
                                : "bus driver: %s not found where the board control looks for it\n",
                kDriverFile);
    return;
  }
  const auto record = korva::tools::read_elf_section(driver, ".korva_version");
  if (!record) {
    std::printf("bus driver %s: no version record\n", driver.c_str());
    return;
  }
  std::printf("bus driver %s: %s\n", driver.c_str(), version_record_text(*record).c_str());
}

// Which records named the board control: those of korvactl's tree or of the
// launcher that started it, the user's own, or the machine's.
void print_records_folder(const std::filesystem::path& record_file) {
  const std::filesystem::path folder = record_file.parent_path().parent_path();
  const char* launcher = std::getenv(ka::kLauncherRecordsVariable);
  const char* whose = launcher != nullptr && folder == std::filesystem::path(launcher).lexically_normal()
                          ? "this installation's or build tree's"
                      : folder == ka::registry_root().lexically_normal() ? "this user's own"
                                                                         : "the machine's";
  std::printf("board control records: %s (%s)\n", folder.c_str(), whose);
}

int run_version() {
  std::printf("korvactl %s\n", KORVA_VERSION);
  std::filesystem::path control;
  if (const auto rec = ka::find_class(kc::kProgId)) {
    try {
      const ka::VersionRecord& v = *ka::load_server_info(rec->library).version;
      control = rec->library;
      std::printf("board control %s: %.*s %.*s (%.*s)\n", rec->library.c_str(),
                  static_cast<int>(v.product_name.size()), v.product_name.data(),
                  static_cast<int>(v.version_text.size()), v.version_text.data(),
                  static_cast<int>(v.file_description.size()), v.file_description.data());
    } catch (const ka::RuntimeError& e) {
      std::printf("board control: %s\n", e.description().c_str());
    }
    print_records_folder(rec->record_file);
  } else {
    std::string roots;
    for (const auto& root : ka::registry_search_roots()) roots += (roots.empty() ? "" : ", ") + root.string();
    std::printf("board control: not registered (no records in %s)\n", roots.c_str());
  }
  print_driver_version(control);
  return 0;
}

// A count as a user writes one: decimal digits (a sign allowed: the control
// answers a count out of range with Overflow) or the control's hexadecimal
// &HFF, blanks around. The control itself would also take 2.5 (and round it
// to 2) or True (255), which nobody means.
bool is_whole_number(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const std::string_view number = std::string_view(text).substr(first, text.find_last_not_of(" \t") + 1 - first);
  std::string_view digits = number.substr(number[0] == '-' || number[0] == '+' ? 1 : 0);
  const bool hex = digits.size() > 2 && digits[0] == '&' && (digits[1] == 'H' || digits[1] == 'h');
  if (hex) digits.remove_prefix(2);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [hex](char c) {
    return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : c >= '0' && c <= '9';
  });
}

// A C-style hexadecimal address (0x378) as the control's own hexadecimal form
// (&H378); any other text unchanged, for the control to judge.
std::string port_text(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start != std::string::npos && text.size() > start + 2 && text[start] == '0' &&
      (text[start + 1] == 'x' || text[start + 1] == 'X'))
    return text.substr(0, start) + "&H" + text.substr(start + 2);
  return text;
}

// Puts korvactl on the board the lab's setting (or --virtual, --hardware) chooses,
// with its own tree's board control. A korvactl outside any tree (a copy on its
// own) leaves both to the loader and the user's registration. When its library
// path puts another bus driver first, korvactl starts itself again on the right one.
std::filesystem::path self() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::optional<korva::tools::Tree> own_tree() {
  return korva::tools::find_tree(self().parent_path(), KORVA_TREE_FROM_BUILD, KORVA_TREE_FROM_INSTALL);
}

void use_board(const korva::tools::CommandLine& line, char** argv) {
  namespace kt = korva::tools;
  if (line.has("virtual") && line.has("hardware")) usage_error("--virtual and --hardware: choose one");
  std::optional<kt::Board> forced;
  if (line.has("virtual")) forced = kt::Board{kt::BoardKind::Virtual, {}};
  if (line.has("hardware")) forced = kt::Board{kt::BoardKind::Hardware, {}};
  const auto tree = own_tree();
  if (!tree) {
    if (forced)
      throw std::runtime_error(std::string(forced->kind == kt::BoardKind::Virtual ? "--virtual" : "--hardware") +
                               " needs korvactl's own installation or build tree, and " + self().string() +
                               " is outside any");
    return;
  }
  const kt::BoardChoice choice = kt::choose_own_board(forced);
  try {
    kt::use_own_board(choice, *tree);
  } catch (const kt::NeedsRestart& restart) {
    setenv("LD_LIBRARY_PATH", restart.library_path.c_str(), 1);
    setenv(kt::kLauncherBoardVariable, kt::board_text(choice.board).c_str(), 1);
    execv("/proc/self/exe", argv);
    throw std::runtime_error(std::string(restart.what()) + ", and korvactl cannot start itself again: " +
                             std::strerror(errno));
  }
}

// korvactl capture goes through the capture library, which drives the board
// through the same bus driver as the control, so the port is checked here by
// the control's rule.
int capture_command(const korva::tools::CommandLine& line, const std::vector<std::string>& names, char** argv) {
  for (const char* option : {"interval", "header", "decimal-comma"})
    if (line.has(option)) usage_error(std::string("--") + option + " belongs to 'korvactl watch'");
  korva::capture::Settings settings = korva::tools::capture_settings(line, names);
  for (const auto& o : line.options) {
    if (o.name != "port") continue;
    const auto port = korva::tools::capture_port(o.value);
    if (!port) {
      std::fprintf(stderr,
                   "korvactl: --port '%s' refused: the board control takes the port addresses 888, 956 and 632 "
                   "(&H378, &H3BC, &H278)\n",
                   o.value.c_str());
      return kExitRefusedPort;
    }
    settings.port = *port;
  }
  use_board(line, argv);
  return korva::tools::run_capture(settings, line.has("volts"));
}

int run(int argc, char** argv) {
  const auto line = korva::tools::parse_command_line(argc, argv, kOptions);
  if (line.has("help")) {
    korva::tools::write_now(kUsage);  // its failure said with its reason, however long the text
    return 0;
  }
  if (line.has("version")) {
    // Which control this korvactl uses: its own tree's.
    if (const auto tree = own_tree()) setenv(ka::kLauncherRecordsVariable, tree->records.c_str(), 1);
    return run_version();
  }
  std::vector<std::string> args = line.words;
  args.insert(args.end(), line.after_dashdash.begin(), line.after_dashdash.end());
  if (args.empty()) usage_error("no command given");
  const std::string command = args.front();
  args.erase(args.begin());
  if (command != "read" && command != "online" && command != "write" && command != "watch" && command != "ports" &&
      command != "capture")
    usage_error("unknown command '" + command + "'");
  if (command == "capture") return capture_command(line, args, argv);
  if (command != "watch")
    for (const char* option : kWatchOptions)
      if (line.has(option)) usage_error(std::string("--") + option + " belongs to 'korvactl watch'");
  for (const char* option : korva::tools::kCaptureOptions)
    if (line.has(option)) usage_error(std::string("--") + option + " belongs to 'korvactl capture'");
  if (command == "online" && !args.empty()) usage_error("online takes no arguments");
  if (command == "ports") {
    if (!args.empty()) usage_error("ports takes no arguments");
    std::fputs(korva::portio::describe_machine_ports().c_str(), stdout);
    return 0;
  }
  if (command == "write" && (args.size() != 2 || (args[0] != "out1" && args[0] != "out2")))
    usage_error("write wants out1 or out2 and a value");
  if (command == "write" && !is_whole_number(args[1]))
    usage_error("write " + args[0] + " takes a whole number from 0 to 255, not '" + args[1] + "'");
  WatchOptions watch;
  if (command == "watch") watch = parse_watch(line, args);
  if (command == "read") channels_named(args);
  use_board(line, argv);

  ConsoleSite site;
  auto korva = ka::create_control(kc::kProgId, &site);
  korva->init_properties();
  for (const auto& o : line.options) {
    if (o.name != "port") continue;
    korva->put(kc::dispid::ParallelPortAddress, ka::Variant(port_text(o.value)));
    if (site.message_count() > 0) {
      std::fprintf(stderr,
                   "korvactl: --port '%s' refused: the board control takes the port addresses 888, 956 and 632 "
                   "(&H378, &H3BC, &H278)\n",
                   o.value.c_str());
      return kExitRefusedPort;
    }
  }

  if (command == "read") return run_read(*korva, args);
  if (command == "online") {
    const bool online = ka::to_boolean(korva->get(kc::dispid::Online));
    std::printf("%s\n", online ? "true" : "false");
    return online ? 0 : kExitOffline;
  }
  if (command == "write") {
    try {
      korva->put(args[0] == "out1" ? kc::dispid::AnalogOutCh1 : kc::dispid::AnalogOutCh2, ka::Variant(args[1]));
    } catch (const ka::RuntimeError& e) {
      if (e.number() != ka::err::Overflow) throw;
      throw ka::RuntimeError(e.number(),
                             e.description() + ": " + args[0] + " takes a count from 0 to 255, not '" + args[1] + "'",
                             e.source());
    }
    return 0;
  }
  return run_watch(*korva, watch);
}

}  // namespace

int main(int argc, char** argv) {
  korva::tools::fail_writes_past_the_file_size_limit();
  try {
    return korva::tools::finish_output("korvactl", run(argc, argv));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "korvactl: %s\nTry 'korvactl --help'.\n", e.message.c_str());
    return kExitUsage;
  } catch (const korva::tools::BadSetting& e) {
    std::fprintf(stderr, "korvactl: %s\n", e.what());
    return kExitUsage;
  } catch (const ka::RuntimeError& e) {
    std::fprintf(stderr, "korvactl: run-time error %d: %s\n", e.number(), e.description().c_str());
    return kExitRuntimeError;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvactl: %s\n", e.what());
    return kExitRuntimeError;
  }
}
