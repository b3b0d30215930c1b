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

#include "korva/capture/capture.h"
#include "korva/tools/output.h"
#include "korva/tools/volts_text.h"

namespace korva::tools {

namespace kcap = korva::capture;

namespace {

// Set by SIGINT and SIGTERM: the capture ends after the read in progress, and
// the rows taken so far are all written (the handler restarts the calls it
// interrupts, and write_now goes on through one cut short).
std::atomic<bool> g_stop{false};
void on_stop_signal(int) { g_stop.store(true, std::memory_order_relaxed); }

double number(const std::string& option, const std::string& text, double low, double high, const char* what) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || !(v >= low) || !(v <= high)) {
    usage_error("--" + option + " wants " + what + ", not '" + text + "'");
  }
  return v;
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
    }
  }
  if (s.count && s.duration_s) usage_error("--count and --seconds are two ends: give one");
  if (pre && !s.trigger) usage_error("--pre counts samples before a trigger: give --trigger too");
  if (s.trigger && pre) s.trigger->pre = *pre;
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
      if (input / 4 != s.inputs[0] / 4) {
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

int run_capture(const kcap::Settings& settings, bool volts) {
  std::string header = "t_s";
  for (int input : settings.inputs) header += "," + std::string(kcap::input_name(input));
  if (volts) {
    for (int input : settings.inputs) header += "," + std::string(kcap::input_name(input)) + "_V";
  }
  kcap::Capture capture(settings);  // settings checked before any output
  struct sigaction stop {};
  stop.sa_handler = on_stop_signal;
  stop.sa_flags = SA_RESTART;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  capture.stop_when(&g_stop);
  write_now(header + "\n");

  // Each count's text, and its volts', made once: a row is then copies.
  std::array<std::string, 256> count_text, volts_column;
  for (int c = 0; c < 256; ++c) {
    count_text[static_cast<std::size_t>(c)] = "," + std::to_string(c);
    volts_column[static_cast<std::size_t>(c)] = "," + volts_text(static_cast<std::uint8_t>(c));
  }
  // One block's rows in one write; the text buffer grows to the largest block
  // once, and no more.
  std::string rows;
  const kcap::Summary summary = capture.run([&](const kcap::Block& b) {
    rows.clear();
    for (std::size_t k = 0; k < b.samples; ++k) {
      append_seconds(rows, b.t[k]);
      for (std::size_t i = 0; i < b.inputs; ++i) rows += count_text[b.count(k, i)];
      if (volts) {
        for (std::size_t i = 0; i < b.inputs; ++i) rows += volts_column[b.count(k, i)];
      }
      rows += '\n';
    }
    write_now(rows);
  });
  if (summary.missed > 0) {
    std::fprintf(stderr, "korvactl: grid points missed: %llu (the capture could not keep up at %g samples a second)\n",
                 static_cast<unsigned long long>(summary.missed), settings.rate);
  }
  if (summary.no_answer) {
    std::fprintf(stderr, "korvactl: a converter did not answer: its readings of 255 are no data\n");
  }
  if (summary.no_answer) return 1;
  if (summary.timed_out) {
    std::fprintf(stderr, "korvactl: the trigger did not come in %g seconds\n", settings.trigger->timeout_s);
    return 1;
  }
  return 0;
}

}  // namespace korva::tools
