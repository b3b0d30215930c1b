// korvalab share: a lab PC's board shared with the class through its MQTT
// broker: the eight inputs live at 10 a second, the PC's status, and the runs
// put in its outbox (korvalab share --run FILE.csv), each delivered once the
// broker has it. Also the broker's side: korvalab class add-pc NAME.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "class_admin.h"
#include "class_link.h"
#include "class_rules.h"
#include "korva/tools/command_line.h"
#include "korva/tools/output.h"
#include "outbox.h"
#include "sharer.h"
#include "trusted_file.h"

namespace fs = std::filesystem;
namespace kt = korva::tools;
using namespace korva::share;

namespace {

constexpr const char* kUsage =
    "Usage: korvalab [--virtual | --hardware] [--no-panel] share [--broker HOST[:PORT]]\n"
    "                [--class CLASS] [--name NAME] [--password-file FILE] [--cafile FILE]\n"
    "  or:  korvalab share --run FILE.csv [OPTION...]\n"
    "\n"
    "Shares this PC's board with the class through the class's MQTT broker: the\n"
    "eight inputs live, 10 times a second, under korvalab/v1/CLASS/NAME/live, the\n"
    "PC's status (online, offline), and the runs put in its outbox, until Ctrl-C.\n"
    "Without the broker the PC goes on as before: the sharer reconnects, and the\n"
    "runs wait in the outbox until the broker has them.\n"
    "\n"
    "  --broker HOST[:PORT]  the class's broker (port 1883, or 8883 with --cafile)\n"
    "  --class CLASS         the class (default: lab)\n"
    "  --name NAME           this PC's name (default: the host name); the broker's\n"
    "                        user name too\n"
    "  --password-file FILE  the PC's password for the broker, on one line\n"
    "  --cafile FILE         TLS, with the certificate authority of the broker's\n"
    "                        certificate\n"
    "  --run FILE.csv        put a run (the recorder's or korvactl's CSV) in the\n"
    "                        outbox and deliver it, then end; a sharer that is\n"
    "                        running delivers it instead\n"
    "\n"
    "The lab's class setting, korvalab/class in a folder of $XDG_CONFIG_DIRS or\n"
    "/etc/korvalab/class, gives what the command line does not, as lines\n"
    "  broker = HOST[:PORT]   class = CLASS   name = NAME\n"
    "  password-file = FILE   cafile = FILE\n"
    "CLASS and NAME: 1 to 32 letters, digits, '-' or '_'.\n"
    "The outbox: $XDG_STATE_HOME/korvalab/outbox (~/.local/state/korvalab/outbox).\n"
    "\n"
    "Exit status: 0 at Ctrl-C or SIGTERM, or with --run once the run is delivered or\n"
    "handed to the sharer running; 2 with --run when the broker did not take it in\n"
    "time (it stays in the outbox); 64 for a bad command line or class setting;\n"
    "1 for other errors.\n";

constexpr kt::OptionSpec kOptions[] = {
    {"help", 'h', false},          {"version", '\0', false}, {"broker", '\0', true}, {"class", '\0', true},
    {"name", '\0', true},          {"password-file", '\0', true}, {"cafile", '\0', true}, {"run", '\0', true},
};

// Goes through all the options instead of stopping at the first match, so that a second use is an
// error rather than silently ignored.
std::optional<std::string> option(const kt::CommandLine& line, const char* name) {
  std::optional<std::string> value;
  for (const auto& given : line.options)
    if (given.name == name) {
      if (value) kt::usage_error(std::string("--") + name + " given twice");
      value = given.value;
    }
  return value;
}


// Settles each setting on its own: the command line first, then the lab's setting, then a default
// where there is one. A command line naming only the broker thus still takes its class or password
// file from the lab. share asks for status, share_run does not.
Connection connection_from(const kt::CommandLine& line, bool status) {
  const ClassSetting lab = lab_setting();
  Connection c;
  c.status = status;
  const auto broker = option(line, "broker");
  if (broker) {
    try {
      c.broker = parse_broker(*broker);
    } catch (const BadClassSetting& e) {
      // Turned into a usage error so that main adds the hint to --help, which it does not for a
      // plain BadClassSetting.
      kt::usage_error(e.what());
    }
  } else if (lab.broker) {
    c.broker = *lab.broker;
  } else {
    kt::usage_error("no broker: give --broker HOST[:PORT], or broker = in the lab's class setting");
  }
  const auto cafile_option = option(line, "cafile");
  if (cafile_option) c.cafile = fs::path(*cafile_option);
  else if (lab.cafile) c.cafile = lab.cafile;
  // TLS's own port unless one was given.
  if (c.cafile && !c.broker.port_given) c.broker.port = 8883;
  auto named = [](const std::optional<std::string>& given, const std::optional<std::string>& lab_value,
                  std::string fallback, const char* what) {
    // Whichever value wins is checked, the fallback included: a host name that breaks the rules,
    // say one of 40 characters, ends the command until a name is given.
    const std::string name = given ? *given : lab_value ? *lab_value : std::move(fallback);
    if (const std::string problem = name_problem(name); !problem.empty())
      kt::usage_error(std::string(what) + ": " + problem);
    return name;
  };
  c.class_name = named(option(line, "class"), lab.class_name, "lab", "--class");
  c.name = named(option(line, "name"), lab.name, host_name(), "--name");
  const auto password_file = option(line, "password-file");
  if (password_file) c.password = password_from(*password_file);
  else if (lab.password_file) c.password = password_from(*lab.password_file);
  return c;
}

// The signals that end the sharer, taken by sigtimedwait on the main thread;
// blocked before any thread starts, so every thread inherits the mask.
sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// Waits up to `ms` for an ending signal; true when one came.
bool signalled(const sigset_t& set, long ms) {
  // tv_nsec must stay below a second, hence the split: 1200 ms becomes 1 s and 200,000,000 ns.
  const timespec wait{ms / 1000, (ms % 1000) * 1'000'000L};
  // A timeout gives -1, and so does an interruption by some other handled signal, so false can
  // come before `ms` is up. The set must be blocked in every thread, or the signal's default
  // action ends the process.
  return ::sigtimedwait(&set, nullptr, &wait) > 0;
}

int share(const kt::CommandLine& line) {
  const sigset_t signals = ending_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Worked out here rather than on the link's thread, so that a bad setting reaches main as an
  // exception and gets the usage exit status.
  const Connection connection = connection_from(line, true);
  ClassLink link([connection] { return connection; }, default_outbox());
  link.start();
  // Polls every 10 ms until the link has settled on a state. A signal here returns at once, and
  // the link's destructor finishes it.
  while (link.state() == ClassLink::State::Starting && !link.ended())
    if (signalled(signals, 10)) return 0;
  // The link itself would wait for the other sharer to end; this command reports it and stops
  // instead.
  if (link.state() == ClassLink::State::OtherSharer)
    throw std::runtime_error("another korvalab share of this user is running (its outbox " +
                             default_outbox().string() + " is in use)");
  if (link.state() == ClassLink::State::Failed) throw std::runtime_error(link.problem());
  // Printed in state Waiting as well, so the line does not mean that the broker has been reached.
  std::printf("Sharing the board as %s on %s:%u\n", pc_topic(connection.class_name, connection.name).c_str(),
              connection.broker.host.c_str(), connection.broker.port);
  std::fflush(stdout);
  // The body is empty because signalled() does the waiting. A link that ends by itself is noticed
  // within about 200 ms.
  while (!signalled(signals, 200) && !link.ended()) {
  }
  // finish() returns at once, so the loop below waits for the link's thread; only then is the
  // state final enough to tell Failed from Ended.
  link.finish(1.0);
  while (!link.ended()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (link.state() == ClassLink::State::Failed) throw std::runtime_error(link.problem());
  return 0;
}

std::string read_run(const fs::path& file) {
  // With O_NONBLOCK, opening a FIFO that has no writer returns instead of hanging; the check below
  // then refuses it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read " + file.string() + ": " + std::strerror(errno));
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file checked is the file read even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw std::runtime_error(file.string() + " is not a file");
  }
  // One byte over the limit is asked for so that a file that is too long shows as such: cut at
  // exactly 67108864 bytes it would pass the size check.
  std::string text = read_at_most(fd, kMaxRunBytes + 1);
  ::close(fd);
  if (const std::string problem = run_problem(text); !problem.empty())
    throw std::runtime_error(file.string() + " cannot be shared: " + problem);
  return text;
}

int share_run(const kt::CommandLine& line, const fs::path& file) {
  const sigset_t signals = ending_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const Connection connection = connection_from(line, false);
  // The settings and the file are both checked before the outbox is touched, so a refused command
  // leaves no run behind.
  const std::string csv = read_run(file);
  Outbox outbox(default_outbox());
  // Added before the lock is tried: if another sharer holds the outbox, the run is already there
  // for it to deliver.
  const std::uint64_t id = outbox.add(csv);
  if (!outbox.try_lock()) {
    std::printf("Run %llu is in the outbox; the sharer running delivers it\n", static_cast<unsigned long long>(id));
    return 0;
  }
  Sharer sharer(connection, &outbox);
  sharer.start();
  // The steady clock keeps the 10 s limit true when the system's time is set.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool sent = false;
  while (std::chrono::steady_clock::now() < end && !signalled(signals, 50)) {
    // Sends once per connection. `sent` is cleared below when the connection is lost, so the
    // outbox is sent again after a reconnect.
    if (!sent && sharer.connected()) {
      sharer.send_outbox();
      sent = true;
    }
    // Tested only after sending, since a count of 0 before that says nothing about delivery.
    if (sent && sharer.runs_on_their_way() == 0) break;
    if (!sharer.connected()) sent = false;
  }
  // Worked out afresh because the loop also ends on the deadline or a signal, and before stop()
  // closes the sharer.
  const bool delivered = sent && sharer.runs_on_their_way() == 0;
  sharer.stop(0.0);
  if (!delivered) {
    std::printf("Run %llu is kept in the outbox: the broker did not take it in time\n",
                static_cast<unsigned long long>(id));
    return 2;
  }
  std::printf("Run %llu delivered as %s\n", static_cast<unsigned long long>(id),
              run_topic(connection.class_name, connection.name, id).c_str());
  return 0;
}

int run_main(int argc, char** argv) {
  // Taken before the options are parsed, as the subcommand gets its own arguments: for "class
  // add-pc NAME" it receives those three words, with "class" in the place of the program's name.
  if (argc > 1 && std::strcmp(argv[1], "class") == 0) return class_command(argc - 1, argv + 1);
  const kt::CommandLine line = kt::parse_command_line(argc, argv, kOptions);
  // Comes before the check for stray words, so --help works alongside them.
  if (line.has("help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line.has("version")) {
    std::printf("korvalab share %s\n", KORVA_VERSION);
    return 0;
  }
  if (!line.words.empty() || !line.after_dashdash.empty())
    kt::usage_error("share takes no words, not '" +
                    (line.words.empty() ? line.after_dashdash.front() : line.words.front()) + "'");
  if (const auto run = option(line, "run")) return share_run(line, *run);
  return share(line);
}

}  // namespace

int main(int argc, char** argv) {
  kt::fail_writes_past_the_file_size_limit();
  try {
    return kt::finish_output("share", run_main(argc, argv));
  } catch (const kt::UsageError& e) {
    std::fprintf(stderr, "share: %s\nTry 'korvalab share --help'.\n", e.message.c_str());
    return kt::kExitUsage;
  } catch (const BadClassSetting& e) {
    std::fprintf(stderr, "share: %s\n", e.what());
    return kt::kExitUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "share: %s\n", e.what());
    return 1;
  }
}
