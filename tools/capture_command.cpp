#include "capture_command.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "korva/board/facts.h"
#include "korva/capture/capture.h"
#include "korva/capture/session.h"
#include "korva/tools/output.h"
#include "korva/tools/volts_text.h"

namespace korva::tools {

namespace kcap = korva::capture;

namespace {

// The session a signal ends: SIGINT and SIGTERM stop it (after the read in
// progress), and the rows taken so far are all written (the handler restarts
// the calls it interrupts, and write_now goes on through one cut short).
std::atomic<kcap::Session*> g_session{nullptr};
volatile sig_atomic_t g_signal = 0;
void on_stop_signal(int signal) {
  g_signal = signal;
  if (kcap::Session* session = g_session.load()) session->stop();
}

double number(const std::string& option, const std::string& text, double low, double high, const char* what) {
  const auto v = korva::tools::decimal_number(text);
  if (!v || !(*v >= low) || !(*v <= high)) usage_error("--" + option + " wants " + what + ", not '" + text + "'");
  return *v;
}

std::uint64_t whole(const std::string& option, const std::string& text, std::uint64_t low, const char* what) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || v < low || v > 1'000'000'000ULL) {
    usage_error("--" + option + " wants " + what + ", not '" + text + "'");
  }
  return v;
}

int input_named(const std::string& name) {
  if (const auto input = kcap::input_from_name(name)) return *input;
  usage_error("unknown channel '" + name + "' (one of temp light r v ext1 ext2 ext3 ext4)");
}

// NAME:LEVEL:rising|falling, LEVEL a count from 0 to 255.
kcap::Trigger trigger_from(const std::string& text) {
  const auto first = text.find(':');
  const auto second = first == std::string::npos ? std::string::npos : text.find(':', first + 1);
  if (second == std::string::npos) usage_error("--trigger wants NAME:LEVEL:rising or NAME:LEVEL:falling");
  kcap::Trigger t;
  t.input = input_named(text.substr(0, first));
  t.level = number("trigger", text.substr(first + 1, second - first - 1), 0, 255, "a level from 0 to 255 counts");
  const std::string edge = text.substr(second + 1);
  if (edge == "rising") {
    t.edge = kcap::Edge::Rising;
  } else if (edge == "falling") {
    t.edge = kcap::Edge::Falling;
  } else {
    usage_error("--trigger's edge is rising or falling, not '" + edge + "'");
  }
  return t;
}

// Seconds with six decimals ("0.000123", "-0.000008"): the times are whole
// microseconds, so the digits come from the integer count of them.
void append_seconds(std::string& out, double seconds) {
  const long long us = std::llround(seconds * 1e6);
  const unsigned long long magnitude = static_cast<unsigned long long>(us < 0 ? -us : us);
  char text[32];
  char* end = text + sizeof text;
  char* p = end;
  unsigned long long fraction = magnitude % 1'000'000;
  for (int digit = 0; digit < 6; ++digit, fraction /= 10) *--p = static_cast<char>('0' + fraction % 10);
  *--p = '.';
  unsigned long long whole = magnitude / 1'000'000;
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (us < 0) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

}  // namespace

std::optional<std::uint16_t> capture_port(const std::string& text) {
  std::size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  std::string t = text.substr(b, e - b + 1);
  int base = 10;
  if (t.size() > 2 && (t.rfind("&H", 0) == 0 || t.rfind("&h", 0) == 0 || t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0)) {
    t = t.substr(2);
    base = 16;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(t.c_str(), &end, base);
  if (t.empty() || t[0] == '-' || t[0] == '+' || *end != '\0' || errno != 0 || v > 0xFFFF) return std::nullopt;
  if (!kcap::port_accepted(static_cast<std::uint16_t>(v))) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

kcap::Settings capture_settings(const CommandLine& line, const std::vector<std::string>& names) {
  kcap::Settings s;
  s.rate = 1000.0;
  std::optional<std::size_t> pre;
  std::optional<double> timeout;
  for (const auto& o : line.options) {
    if (o.name == "rate") {
      s.rate = o.value == "max" ? kcap::kBusPace
                                : number("rate", o.value, 0.001, 1e6, "samples a second (up to 1000000) or max");
    } else if (o.name == "count") {
      s.count = whole("count", o.value, 1, "a whole number of samples from 1");
    } else if (o.name == "seconds") {
      s.duration_s = number("seconds", o.value, 0, 86400, "seconds from 0 to 86400");
    } else if (o.name == "trigger") {
      s.trigger = trigger_from(o.value);
    } else if (o.name == "pre") {
      pre = whole("pre", o.value, 0, "a whole number of samples");
    } else if (o.name == "timeout") {
      timeout = number("timeout", o.value, 0, 86400, "seconds from 0 to 86400 (0: wait for ever)");
    }
  }
  if (s.count && s.duration_s) usage_error("--count and --seconds are two ends: give one");
  if (pre && !s.trigger) usage_error("--pre counts samples before a trigger: give --trigger too");
  if (timeout && !s.trigger) usage_error("--timeout is how long a trigger is awaited: give --trigger too");
  if (s.trigger && pre) s.trigger->pre = *pre;
  if (s.trigger && timeout) s.trigger->timeout_s = *timeout;
  if (s.trigger && s.count && s.trigger->pre >= *s.count) usage_error("--pre must be below --count");
  if (names.empty()) {
    for (int i = 0; i < kcap::kInputCount; ++i) s.inputs.push_back(i);
  } else {
    for (const auto& n : names) s.inputs.push_back(input_named(n));
  }
  for (std::size_t i = 0; i < s.inputs.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (s.inputs[i] == s.inputs[j]) usage_error("channel '" + names[i] + "' named twice");
    }
  }
  if (s.rate == kcap::kBusPace) {
    for (int input : s.inputs) {
      if (korva::board::chip_of(input) != korva::board::chip_of(s.inputs[0])) {
        usage_error("--rate max reads the inputs of one chip: temp light r v, or ext1 ext2 ext3 ext4");
      }
    }
  }
  if (s.trigger) {
    bool captured = false;
    for (int input : s.inputs) captured = captured || input == s.trigger->input;
    if (!captured) usage_error("the trigger's channel must be one of those captured");
  }
  return s;
}

namespace {

// The rows of a capture as CSV on standard output, block by block.
class CsvRows : public kcap::Listener {
 public:
  explicit CsvRows(bool volts) : volts_(volts) {
    // Each count's text, and its volts', made once: a row is then copies.
    for (int c = 0; c < 256; ++c) {
      count_text_[static_cast<std::size_t>(c)] = "," + std::to_string(c);
      volts_column_[static_cast<std::size_t>(c)] = "," + volts_text(static_cast<std::uint8_t>(c));
    }
  }

  // One block's rows in one write; the text buffer grows to the largest block
  // once, and no more.
  void block(const kcap::Block& b) override {
    rows_.clear();
    for (std::size_t k = 0; k < b.samples; ++k) {
      append_seconds(rows_, b.t[k]);
      for (std::size_t i = 0; i < b.inputs; ++i) rows_ += count_text_[b.count(k, i)];
      if (volts_) {
        for (std::size_t i = 0; i < b.inputs; ++i) rows_ += volts_column_[b.count(k, i)];
      }
      rows_ += '\n';
    }
    write_now(rows_);
  }

 private:
  bool volts_;
  std::array<std::string, 256> count_text_, volts_column_;
  std::string rows_;
};

const char* signal_name(int signal) { return signal == SIGINT ? "SIGINT (Ctrl-C)" : "SIGTERM"; }

}  // namespace

int run_capture(const kcap::Settings& settings, bool volts) {
  std::string header = "t_s";
  for (int input : settings.inputs) header += "," + std::string(kcap::input_name(input));
  if (volts) {
    for (int input : settings.inputs) header += "," + std::string(kcap::input_name(input)) + "_V";
  }
  kcap::Session session(settings);  // settings checked before any output
  CsvRows rows(volts);
  session.add(rows);
  // The handler stops this session while it lives, and nothing after it.
  struct Stoppable {
    explicit Stoppable(kcap::Session& s) { g_session.store(&s); }
    ~Stoppable() { g_session.store(nullptr); }
  } stoppable(session);
  struct sigaction stop {};
  stop.sa_handler = on_stop_signal;
  stop.sa_flags = SA_RESTART;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  // A signal that came before the handler was set has ended the program; one
  // between here and the start stops the session before its first read.
  write_now(header + "\n");
  session.start();
  session.wait();
  session.rethrow_error();
  const kcap::Summary& summary = session.summary();
  if (summary.missed > 0) {
    std::fprintf(stderr, "korvactl: grid points missed: %llu (the capture could not keep up at %g samples a second)\n",
                 static_cast<unsigned long long>(summary.missed), settings.rate);
  }
  if (summary.no_answer) {
    std::fprintf(stderr, "korvactl: a converter did not answer: its readings of 255 are no data\n");
  }
  int status = summary.no_answer ? 1 : 0;
  if (summary.timed_out) {
    std::fprintf(stderr, "korvactl: the trigger did not come in %g seconds\n", settings.trigger->timeout_s);
    status = 1;
  }
  if (summary.stopped) {
    const int signal = g_signal;
    const char* by = signal != 0 ? signal_name(signal) : "a stop";
    if (settings.trigger && !summary.triggered) {
      // The capture never began: its trigger had not come.
      std::fprintf(stderr, "korvactl: %s ended the capture before its trigger came: no rows\n", by);
      status = 1;
    } else if (settings.count || settings.duration_s) {
      // An end of its own not reached: the rows written are all there are.
      std::fprintf(stderr, "korvactl: %s ended the capture after %llu samples, before its end\n", by,
                   static_cast<unsigned long long>(summary.samples));
    } else {
      std::fprintf(stderr, "korvactl: %s ended the capture after %llu samples\n", by,
                   static_cast<unsigned long long>(summary.samples));
    }
  }
  return status;
}

}  // namespace korva::tools
