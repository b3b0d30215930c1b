#include "korva/sim/names.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace korva::sim {
namespace {

using korva::board::kInputNames;
constexpr std::array<std::string_view, 4> kWaveNames = {"constant", "sine", "ramp", "noise"};

}  // namespace

std::string_view input_name(Input input) {
  const auto i = static_cast<std::size_t>(input);
  return i < kInputNames.size() ? kInputNames[i] : std::string_view("?");
}

std::optional<Input> input_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kInputNames.size(); ++i) {
    if (kInputNames[i] == name) return static_cast<Input>(i);
  }
  return std::nullopt;
}

std::string_view wave_kind_name(WaveKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < kWaveNames.size() ? kWaveNames[i] : std::string_view("?");
}

std::optional<WaveKind> wave_kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kWaveNames.size(); ++i) {
    if (kWaveNames[i] == name) return static_cast<WaveKind>(i);
  }
  return std::nullopt;
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (err != std::errc() || end != text.data() + text.size() || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::string port_hex(std::uint16_t port) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(port));
  return buf;
}

}  // namespace korva::sim
