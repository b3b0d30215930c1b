#include "command_line.h"

#include "korva/tools/output.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "korva/sim/names.h"

namespace fs = std::filesystem;
using namespace korva::sim;

namespace korvasim {

namespace {

constexpr const char* kUsage = R"(Usage: korvasim [--port ADDR] COMMAND [ARGS...]

The virtual Korvalab board. Each user has one board per port address; every
program run on it sees the same board, and outputs keep their values after the
program that set them has closed.

Commands:
  run [--panel] [--trace FILE.vcd] -- PROGRAM [ARGS...]
                         run PROGRAM with the virtual board in place of the
                         parallel port and the board control of this
                         installation (or build tree), whatever the user has
                         registered; --panel opens the board's panel beside
                         it, closed when PROGRAM ends; --trace records the
                         bus lines SCL and SDA as a VCD file (PulseView,
                         sigrok-cli -P i2c),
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
  wire OUTPUT INPUT [--rc SECONDS]
                         a patch wire from OUTPUT (out1, out2) to INPUT: the
                         input reads the output, directly or through an RC
                         low-pass of time constant SECONDS (a capacitor
                         charging); an output that is off gives 0 V
  unwire INPUT           take the patch wire out of INPUT
  absent CHIP on|off     unplug converter chip 0 or 1 (it no longer answers),
                         or plug it back in
  sda-low on|off         hold the SDA line low, as a short circuit would
  reset                  back to power-on state; a board whose lock cannot be
                         taken (damaged, or held by a stopped program) or
                         whose memory is not the user's own is made anew
                         beside it
  panel                  the board's window: inputs, outputs, converters and
                         bus traffic, live while programs run on the board

Inputs: temp light r v (chip 0), ext1 ext2 ext3 ext4 (chip 1).
Outputs: out1 (chip 0), out2 (chip 1).

Options (before or after the command):
  --port ADDR            the board's port base address, decimal or hexadecimal
                         (default 888, that is 0x378)
  -h, --help             show this text
  --version              show the version

Exit status: what PROGRAM's is for run; otherwise 0 done, 1 failed, 64 bad
command line.
)";

double number_option(const std::string& option, const std::string& text) {
  double value = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (err != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    usage_error(option + " takes a number, not '" + text + "'");
  }
  return value;
}

}  // namespace

Options parse(int argc, char** argv) {
  static constexpr korva::tools::OptionSpec kOptions[] = {
      {"help", 'h', false}, {"version", '\0', false},  {"port", '\0', true},
      {"trace", '\0', true}, {"period", '\0', true},   {"amplitude", '\0', true},
      {"panel", '\0', false}, {"rc", '\0', true},
  };
  const auto line = korva::tools::parse_command_line(argc, argv, kOptions);
  if (line.has("help")) {
    std::fputs(kUsage, stdout);
    std::exit(korva::tools::finish_output("korvasim", 0));
  }
  if (line.has("version")) {
    std::printf("korvasim %s\n", KORVA_VERSION);
    std::exit(korva::tools::finish_output("korvasim", 0));
  }
  Options o;
  for (const auto& [name, value] : line.options) {
    if (name == "port") {
      const auto port = parse_port(value);
      if (!port) {
        usage_error("'" + value + "' is not a port address: give it in decimal (888) or hexadecimal (0x378)");
      }
      o.port = *port;
    } else if (name == "trace") {
      o.trace = value;
    } else if (name == "panel") {
      o.panel = true;
    } else if (name == "period") {
      o.period = number_option("--period", value);
    } else if (name == "amplitude") {
      o.amplitude = number_option("--amplitude", value);
    } else if (name == "rc") {
      o.rc = number_option("--rc", value);
    }
  }
  o.words = line.words;
  o.dashdash = line.dashdash;
  o.program = line.after_dashdash;
  return o;
}

void expect_words(const Options& o, std::size_t count, const char* form) {
  if (o.words.size() != count) usage_error(std::string("usage: korvasim ") + form);
}

void no_wave_options(const Options& o) {
  if (o.period || o.amplitude) usage_error("--period and --amplitude belong to 'korvasim wave'");
}

fs::path executable_dir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(".") : self.parent_path();
}

}  // namespace korvasim
