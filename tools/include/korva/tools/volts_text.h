// A count as volts in text, for the tools' CSV and the Python module alike:
// count * 5 / 256 with one to four decimals, a half rounded away from zero, a
// point as the separator whatever the locale ("0.0", "2.5", "4.9805", "0.1563"
// for 8, whose volts are 0.15625), as the lab programs show volts.
#pragma once

#include <cstdint>
#include <string>

namespace korva::tools {

inline std::string volts_text(std::uint8_t count) {
  // count * 5 / 256 V is exactly count * 1953125 units of 1e-8 V.
  const std::uint64_t units = std::uint64_t{count} * 1953125;
  const std::uint64_t tenth_millivolts = (units + 5000) / 10000;
  std::string fraction = std::to_string(10000 + tenth_millivolts % 10000).substr(1);
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  return std::to_string(tenth_millivolts / 10000) + "." + fraction;
}

}  // namespace korva::tools
