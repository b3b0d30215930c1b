// What every fuzz target shares: the invariant check that stops the run with the
// input's story, and how a target's text input is cut into lines.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace korva::fuzz {

// A broken invariant: libFuzzer saves the input that led here as a crash file;
// the corpus replay fails its test.
[[noreturn]] inline void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "invariant broken: %s\n  %s\n", what, detail.c_str());
  std::abort();
}

#define KORVA_FUZZ_CHECK(condition, detail) \
  do {                                      \
    if (!(condition)) ::korva::fuzz::fail(#condition, (detail)); \
  } while (0)

inline std::string_view as_text(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input split at '\n' (a trailing line break makes no empty last line).
inline std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    out.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

// Printable form of a text for a failure message: bytes outside ASCII as \xNN.
inline std::string printable(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

}  // namespace korva::fuzz
