// The names the board's parts go by in a shell: inputs, outputs, waveforms, and
// port addresses written in decimal or hexadecimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korva/sim/board.h"

namespace korva::sim {

// "temp light r v ext1 ext2 ext3 ext4"
std::string_view input_name(Input input);
std::optional<Input> input_from_name(std::string_view name);

// "constant sine ramp noise"
std::string_view wave_kind_name(WaveKind kind);
std::optional<WaveKind> wave_kind_from_name(std::string_view name);

// "888" or "0x378" (also "0X378"); nothing else, nothing above 0xFFFF.
std::optional<std::uint16_t> parse_port(std::string_view text);
// "0x378"
std::string port_hex(std::uint16_t port);

// Counts per volt of the converters' 0 to 5 V range.
inline constexpr double kCountsPerVolt = korva::board::kCountsPerVolt;

}  // namespace korva::sim
