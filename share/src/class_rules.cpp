/*
 * Checks text that comes from outside and builds the text that goes to the broker.
 * parse_class_setting cuts the setting into lines and hands their values to name_problem or
 * parse_broker, so they meet the same rules as values from the command line. The parsers throw
 * BadClassSetting, while name_problem and run_problem return a sentence, empty when nothing is
 * wrong. The topic functions build on pc_topic and check nothing, so names must have passed
 * name_problem first. No state is kept between calls.
 */
#include "class_rules.h"

#include <cctype>
#include <cstdio>

#include "korva/board/facts.h"

namespace korva::share {

namespace {

// Ranges are spelled out rather than left to isalnum, so the locale cannot widen the set.
// run_problem holds column names to it too.
bool name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// '\r' is dropped at the back only, so a CRLF line reads like an LF one. The result is a view into
// the caller's text, which must outlive it.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// What is shown of an outside text in a message: printable ASCII only, cut short.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (text.size() > 40) out += "...";
  return out;
}

}  // namespace

std::string name_problem(std::string_view name) {
  if (name.empty()) return "a name cannot be empty";
  if (name.size() > kMaxNameLength)
    return "'" + shown(name) + "' is longer than " + std::to_string(kMaxNameLength) + " characters";
  // The empty case has returned above, so front() is valid here.
  if (name.front() == '-' || name.front() == '_') return "'" + shown(name) + "' must start with a letter or a digit";
  for (const char c : name)
    if (!name_char(c))
      return "'" + shown(name) + "' may hold only letters A-Z and a-z, digits, '-' and '_'";
  return {};
}

Broker parse_broker(std::string_view text, std::string_view what) {
  const std::string w(what);
  // Refusing empty text here is also what makes text.front() below valid.
  if (text.empty() || text.size() > 255) throw BadClassSetting(w + ": a broker's address is HOST or HOST:PORT");
  Broker broker;
  std::string_view host = text, port;
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) throw BadClassSetting(w + ": '" + shown(text) + "' lacks its ']'");
    // "[::1]:1884" has its ']' at 4: the host is the 3 characters from 1, "::1", and the rest
    // ":1884" gives port "1884".
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') throw BadClassSetting(w + ": '" + shown(text) + "' is not [ADDRESS]:PORT");
      port = rest.substr(1);
      if (port.empty()) throw BadClassSetting(w + ": '" + shown(text) + "' names no port after ':'");
    }
    // '%' is not in the set, so an address with a zone, such as fe80::1%eth0, is refused.
    for (const char c : host)
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
        throw BadClassSetting(w + ": '" + shown(text) + "' is not an IPv6 address in brackets");
  } else {
    // An IPv6 address without brackets does not get through: "::1" splits at its last colon into
    // host ":" and port "1", and the host check below refuses the colon.
    if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
      host = text.substr(0, colon);
      port = text.substr(colon + 1);
      if (port.empty()) throw BadClassSetting(w + ": '" + shown(text) + "' names no port after ':'");
    }
    for (const char c : host)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
        throw BadClassSetting(w + ": '" + shown(text) +
                              "' is not a host name or address (letters, digits, '.', '-'; IPv6 in brackets)");
  }
  // Reached by ":1883" and by "[]", whose empty hosts pass the character loops.
  if (host.empty()) throw BadClassSetting(w + ": '" + shown(text) + "' names no host");
  broker.host = std::string(host);
  if (!port.empty()) {
    unsigned value = 0;
    for (const char c : port) {
      // Testing value before it grows keeps it at 655359 at most, so a long row of digits cannot
      // wrap round to a valid port. "65536" ends the loop as 65536 and is caught below; 0 stands
      // for every other refusal.
      if (c < '0' || c > '9' || value > 65535) {
        value = 0;
        break;
      }
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
      throw BadClassSetting(w + ": the port in '" + shown(text) + "' is not a number from 1 to 65535");
    broker.port = static_cast<std::uint16_t>(value);
    // Set even for an explicit 1883, so that connection_from does not move that port to 8883 when
    // there is a cafile.
    broker.port_given = true;
  }
  return broker;
}

ClassSetting parse_class_setting(std::string_view text, const std::string& file) {
  if (text.size() > kMaxSettingBytes)
    throw BadClassSetting(file + ": longer than " + std::to_string(kMaxSettingBytes) + " bytes");
  ClassSetting setting;
  std::size_t number = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so the number in a message is the one an editor shows.
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::string where = file + ", line " + std::to_string(number) + ": ";
    // Runs on the raw line, before comments are skipped, so a control character in a comment is
    // refused as well.
    for (const char c : raw)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') || c == 0x7f)
        throw BadClassSetting(where + "holds a control character");
    const std::string_view line = trimmed(raw);
    if (line.empty() || line.front() == '#') continue;
    // Splits at the first '=', so a value, such as a path, may hold others.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) throw BadClassSetting(where + "'" + shown(line) + "' is not key = value");
    const std::string key(trimmed(line.substr(0, equals)));
    const std::string_view value = trimmed(line.substr(equals + 1));
    // checked_path relies on this: it calls front() on the value.
    if (value.empty()) throw BadClassSetting(where + key + " has no value");
    // Called before the value is parsed, so a repeated key is refused even when both values agree.
    // Generic because the fields are optionals of different types.
    auto once = [&](auto& field) {
      if (field) throw BadClassSetting(where + key + " is set twice");
    };
    auto checked_name = [&](std::string_view name) {
      if (const std::string problem = name_problem(name); !problem.empty())
        throw BadClassSetting(where + key + ": " + problem);
      return std::string(name);
    };
    auto checked_path = [&](std::string_view path) {
      if (path.front() != '/') throw BadClassSetting(where + key + " must be an absolute path");
      return std::filesystem::path(std::string(path));
    };
    if (key == "broker") {
      once(setting.broker);
      setting.broker = parse_broker(value, where + "broker");
    } else if (key == "class") {
      once(setting.class_name);
      setting.class_name = checked_name(value);
    } else if (key == "name") {
      once(setting.name);
      setting.name = checked_name(value);
    } else if (key == "password-file") {
      once(setting.password_file);
      setting.password_file = checked_path(value);
    } else if (key == "cafile") {
      once(setting.cafile);
      setting.cafile = checked_path(value);
    } else {
      throw BadClassSetting(where + "'" + shown(key) +
                            "' is not a setting (the settings are broker, class, name, password-file, cafile)");
    }
  }
  return setting;
}

std::string pc_topic(std::string_view class_name, std::string_view name) {
  return std::string(kTopicRoot) + "/" + std::string(class_name) + "/" + std::string(name);
}
std::string status_topic(std::string_view class_name, std::string_view name) {
  return pc_topic(class_name, name) + "/status";
}
std::string live_topic(std::string_view class_name, std::string_view name) {
  return pc_topic(class_name, name) + "/live";
}
std::string run_topic(std::string_view class_name, std::string_view name, std::uint64_t run) {
  return pc_topic(class_name, name) + "/runs/" + std::to_string(run);
}
std::string chunk_topic(std::string_view class_name, std::string_view name, std::uint64_t run, std::size_t chunk) {
  return run_topic(class_name, name, run) + "/" + std::to_string(chunk);
}

std::string live_message(std::uint64_t seq, double unix_time, std::span<const std::uint8_t, 8> counts,
                         std::uint64_t missed) {
  char buffer[64];
  std::string text = "{\"v\":1,\"seq\":" + std::to_string(seq);
  std::snprintf(buffer, sizeof buffer, ",\"time\":%.6f", unix_time);
  text += buffer;
  text += ",\"unit\":\"counts\",\"counts\":{";
  for (int input = 0; input < board::kInputCount; ++input) {
    if (input > 0) text += ',';
    text += '"' + std::string(board::kInputNames[input]) + "\":" + std::to_string(counts[input]);
  }
  text += "},\"volts\":{";
  for (int input = 0; input < board::kInputCount; ++input) {
    // The name is printed with its length because a string_view need not end in a null. At 51.2
    // counts per volt, 255 counts print as 4.9805.
    std::snprintf(buffer, sizeof buffer, "%s\"%.*s\":%.4f", input > 0 ? "," : "",
                  static_cast<int>(board::kInputNames[input].size()), board::kInputNames[input].data(),
                  counts[input] / board::kCountsPerVolt);
    text += buffer;
  }
  text += "},\"missed\":" + std::to_string(missed) + "}";
  return text;
}

// Rounds up: 262144 bytes make 1 chunk, 262145 make 2. An empty text still counts as one, so no
// manifest says 0 chunks.
std::size_t chunk_count(std::size_t bytes) { return bytes == 0 ? 1 : (bytes + kChunkBytes - 1) / kChunkBytes; }

std::string run_manifest(std::uint64_t run, std::size_t bytes) {
  return "{\"v\":1,\"run\":" + std::to_string(run) + ",\"bytes\":" + std::to_string(bytes) +
         ",\"chunks\":" + std::to_string(chunk_count(bytes)) + ",\"format\":\"csv\"}";
}

std::string run_problem(std::string_view text) {
  if (text.size() > kMaxRunBytes) return "longer than " + std::to_string(kMaxRunBytes / (1024 * 1024)) + " MiB";
  if (!text.starts_with("t_s,")) return "not a run in the recorder's CSV form (its first line does not start 't_s,')";
  if (!text.ends_with('\n')) return "its last line does not end";
  // Always found, since the text is known to end in '\n'. A '\r' in the header fails the next
  // check, so CRLF files are refused.
  const std::size_t header_end = text.find('\n');
  for (const char c : text.substr(0, header_end))
    if (!name_char(c) && c != ',') return "its header line holds a character that is not of a column name";
  std::size_t line = 2;
  // Looks at characters, not at number syntax or the count of columns: "nan" and spaces are
  // refused, while a header without rows passes.
  for (const char c : text.substr(header_end + 1)) {
    if (c == '\n') {
      ++line;
      continue;
    }
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' || c == ','))
      return "line " + std::to_string(line) + " holds something other than numbers";
  }
  return {};
}

}  // namespace korva::share
