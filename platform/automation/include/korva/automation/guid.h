// Identifiers of classes, interfaces and type libraries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva::automation {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  friend bool operator==(const Guid&, const Guid&) = default;
};

// "{6F2A3C41-9D0B-4E57-8A1C-3B5D7E9F2046}" (upper-case, with braces).
std::string to_string(const Guid& g);
// Reads the form to_string writes; braces optional, either letter case.
std::optional<Guid> parse_guid(std::string_view text);

}  // namespace korva::automation
