// korvasim: the virtual Korvalab board from a shell. This file holds the
// commands on the board and picks the command; the launcher, korvasim run, is in
// launcher.cpp, and what the two share in command_line.h.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>

#include "command_line.h"
#include "korva/sim/board.h"
#include "korva/sim/names.h"
#include "korva/tools/output.h"

using namespace korva::sim;
using namespace korvasim;

namespace {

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
    if (const auto wire = board.wire_of(in)) {
      char buf[96];
      if (wire->rc_s > 0.0) {
        std::snprintf(buf, sizeof buf, ", wired from out%d through RC %g s", wire->chip + 1, wire->rc_s);
      } else {
        std::snprintf(buf, sizeof buf, ", wired from out%d", wire->chip + 1);
      }
      setting += buf;
    } else if (w.kind != WaveKind::Constant) {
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

int output_arg(const std::string& name) {
  if (name == "out1") return 0;
  if (name == "out2") return 1;
  usage_error("no output named '" + name + "'; the outputs are out1 and out2");
}

int cmd_wire(const Options& o) {
  expect_words(o, 3, "wire OUTPUT INPUT [--rc SECONDS]");
  no_wave_options(o);
  Wire wire;
  wire.chip = output_arg(o.words[1]);
  const Input in = input_arg(o.words[2]);
  wire.rc_s = o.rc.value_or(0.0);
  if (!(wire.rc_s >= 0.0) || wire.rc_s > 1e6) usage_error("--rc must be from 0 (direct) to 1000000 seconds");
  Board::attach(o.port).wire(in, wire);
  return 0;
}

int cmd_unwire(const Options& o) {
  expect_words(o, 2, "unwire INPUT");
  no_wave_options(o);
  const Input in = input_arg(o.words[1]);
  if (!Board::attach(o.port).unwire(in)) {
    std::fprintf(stderr, "korvasim: input %s had no wire\n", o.words[1].c_str());
  }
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
                 "korvasim: made the board anew at power-on beside the old one: %s. The programs that were "
                 "using the old one go over to the new one at their next access\n",
                 why->c_str());
  }
  return 0;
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

int run(int argc, char** argv) {
  const Options o = parse(argc, argv);
  if (o.words.empty()) usage_error("no command given");
  const std::string& cmd = o.words[0];
  if (cmd != "run" && (o.dashdash || o.trace || o.panel)) usage_error("--, --panel and --trace belong to 'korvasim run'");
  if (cmd != "wire" && o.rc) usage_error("--rc belongs to 'korvasim wire'");
  if (cmd == "run") return cmd_run(o);
  if (cmd == "set") return cmd_set(o);
  if (cmd == "get") return cmd_get(o);
  if (cmd == "show") return cmd_show(o);
  if (cmd == "wave") return cmd_wave(o);
  if (cmd == "wire") return cmd_wire(o);
  if (cmd == "unwire") return cmd_unwire(o);
  if (cmd == "absent") return cmd_absent(o);
  if (cmd == "sda-low") return cmd_sda_low(o);
  if (cmd == "reset") return cmd_reset(o);
  if (cmd == "panel") return cmd_panel(o);
  usage_error("no command '" + cmd + "'");
}

}  // namespace

int main(int argc, char** argv) {
  // Also for the program `korvasim run` starts: a trace past the limit is then an
  // incomplete trace, told, not a killed program.
  korva::tools::fail_writes_past_the_file_size_limit();
  try {
    return korva::tools::finish_output("korvasim", run(argc, argv));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "korvasim: %s\nTry 'korvasim --help'.\n", e.message.c_str());
    return kUsageError;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvasim: %s\n", e.what());
    return 1;
  }
}
