// The board control's dispatch interface as its callers see it: the ProgID to
// create it by and the DISPIDs of its members. Callers reach the control only
// through Dispatch::invoke with these numbers; nothing links against it.
#pragma once

#include <cstdint>
#include <string_view>

namespace korva::control {

inline constexpr std::string_view kProgId = "KorvalabOCX.Korva";

namespace dispid {
inline constexpr std::int32_t ParallelPortAddress = 0x6803000B;  // get/put, Variant (get: "&H378")
inline constexpr std::int32_t Ch_Temp = 0x6803000A;              // get, Byte
inline constexpr std::int32_t Ch_Light = 0x68030009;             // get, Byte
inline constexpr std::int32_t Ch_R = 0x68030008;                 // get, Byte
inline constexpr std::int32_t Ch_V = 0x68030007;                 // get, Byte
inline constexpr std::int32_t Ch_Ext1 = 0x68030006;              // get, Byte
inline constexpr std::int32_t Ch_Ext2 = 0x68030005;              // get, Byte
inline constexpr std::int32_t Ch_Ext3 = 0x68030004;              // get, Byte
inline constexpr std::int32_t Ch_Ext4 = 0x68030003;              // get, Byte
inline constexpr std::int32_t AnalogOutCh1 = 0x68030002;         // put, Byte (chip 0)
inline constexpr std::int32_t AnalogOutCh2 = 0x68030001;         // put, Byte (chip 1)
inline constexpr std::int32_t Online = 0x68030000;               // get, Boolean
}  // namespace dispid

// The DISPID of input channel 1..8 (Ch_Temp .. Ch_Ext4).
constexpr std::int32_t channel_dispid(int channel) { return dispid::Ch_Temp - (channel - 1); }

}  // namespace korva::control
