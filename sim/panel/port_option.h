// The panel's --port value: a port base address, decimal (888) or hex (0x378).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace korva::panel {

inline std::optional<std::uint16_t> parse_port(const QString& text) {
  bool ok = false;
  const uint value = text.trimmed().toUInt(&ok, 0);  // base 0: 0x means hex
  if (!ok || value == 0 || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace korva::panel
