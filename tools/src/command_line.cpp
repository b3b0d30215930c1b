#include "korva/tools/command_line.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace korva::tools {

namespace {

// getopt_long reports a long option by this number plus its row.
constexpr int kLongBase = 256;

// "-1", "-0.5", "-.5": a value, not an option (no tool has a digit for an option).
bool negative_number(const char* word) {
  if (word[0] != '-') return false;
  const char* p = word + 1;
  if (*p == '.') ++p;
  return *p >= '0' && *p <= '9';
}

// Negative numbers stand in getopt_long's way as this mark and their place in
// argv, and are given back afterwards.
constexpr char kHeldBack = '\x1f';

}  // namespace

bool CommandLine::has(const char* name) const {
  for (const Given& g : options)
    if (g.name == name) return true;
  return false;
}

CommandLine parse_command_line(int argc, char** argv, std::span<const OptionSpec> options) {
  CommandLine line;
  // Everything after the first "--" is kept apart and as it is: getopt_long would
  // fold it into the other words.
  int end = 1;
  while (end < argc && std::strcmp(argv[end], "--") != 0) ++end;
  line.dashdash = end < argc;
  for (int i = end + 1; i < argc; ++i) line.after_dashdash.emplace_back(argv[i]);

  std::vector<std::string> held(end);
  std::vector<char*> args(argv, argv + end);
  for (int i = 1; i < end; ++i) {
    if (!negative_number(argv[i])) continue;
    held[i] = std::string(1, kHeldBack) + std::to_string(i);
    args[i] = held[i].data();
  }
  args.push_back(nullptr);
  const auto given_back = [&](const char* text) -> std::string {
    if (text[0] == kHeldBack) return argv[std::stoi(text + 1)];
    return text;
  };
  std::string shorts = ":";  // ':' first: a missing value is told apart from an unknown option
  std::vector<option> longs;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const OptionSpec& o = options[i];
    longs.push_back({o.name, o.takes_value ? required_argument : no_argument, nullptr,
                     kLongBase + static_cast<int>(i)});
    if (o.short_name != '\0') {
      shorts += o.short_name;
      if (o.takes_value) shorts += ':';
    }
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  const auto row_of = [&](int code) -> const OptionSpec* {
    if (code >= kLongBase && code < kLongBase + static_cast<int>(options.size())) return &options[code - kLongBase];
    for (const OptionSpec& o : options)
      if (o.short_name != '\0' && o.short_name == code) return &o;
    return nullptr;
  };

  opterr = 0;  // the tool says what is wrong, in its own words
  optind = 0;  // a full start (glibc), also when called again
  const int count = end;
  for (;;) {
    const int code = getopt_long(count, args.data(), shorts.c_str(), longs.data(), nullptr);
    if (code == -1) break;
    if (code == '?') {
      std::string given = optopt != 0 && optopt < kLongBase ? std::string("-") + static_cast<char>(optopt)
                                                            : std::string(args[optind - 1]);
      if (const auto eq = given.find('='); given.rfind("--", 0) == 0 && eq != std::string::npos) given.resize(eq);
      const OptionSpec* row = row_of(optopt);
      if (row != nullptr && !row->takes_value)
        usage_error(std::string("--") + row->name + " takes no value");
      usage_error("unknown option '" + given + "'");
    }
    if (code == ':') {
      const OptionSpec* row = row_of(optopt);
      usage_error(std::string("--") + (row != nullptr ? row->name : "?") + " needs a value");
    }
    const OptionSpec* row = row_of(code);
    line.options.push_back({row->name, optarg != nullptr ? given_back(optarg) : ""});
  }
  for (int i = optind; i < count; ++i) line.words.push_back(given_back(args[i]));
  return line;
}

std::optional<double> decimal_number(std::string_view text) {
  // from_chars reads no locale, no sign '+', no spaces and, in its general
  // form, no hexadecimal; the infinities and "nan" it reads are not finite.
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return {};
  return v;
}

}  // namespace korva::tools
