// The board control's contract with its callers: the ProgID to create it by and
// its dispatch interface _Korva, member by member (DISPID, name, how it is
// reached, its type). Callers reach the control only through Dispatch::invoke
// with these numbers; nothing links against it. The control builds its member
// table, and so its type information, from these rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "korva/automation/type_info.h"

namespace korva::control {

inline constexpr std::string_view kProgId = "KorvalabOCX.Korva";

// The members of _Korva, in interface order.
namespace member {
using Info = automation::MemberInfo;
using automation::Access;
using automation::VarType;
inline constexpr Info ParallelPortAddress{0x6803000B, "ParallelPortAddress", Access::GetPut, VarType::Variant};  // get: "&H378"
inline constexpr Info Ch_Temp{0x6803000A, "Ch_Temp", Access::Get, VarType::Byte};
inline constexpr Info Ch_Light{0x68030009, "Ch_Light", Access::Get, VarType::Byte};
inline constexpr Info Ch_R{0x68030008, "Ch_R", Access::Get, VarType::Byte};
inline constexpr Info Ch_V{0x68030007, "Ch_V", Access::Get, VarType::Byte};
inline constexpr Info Ch_Ext1{0x68030006, "Ch_Ext1", Access::Get, VarType::Byte};
inline constexpr Info Ch_Ext2{0x68030005, "Ch_Ext2", Access::Get, VarType::Byte};
inline constexpr Info Ch_Ext3{0x68030004, "Ch_Ext3", Access::Get, VarType::Byte};
inline constexpr Info Ch_Ext4{0x68030003, "Ch_Ext4", Access::Get, VarType::Byte};
inline constexpr Info AnalogOutCh1{0x68030002, "AnalogOutCh1", Access::Put, VarType::Byte};  // chip 0
inline constexpr Info AnalogOutCh2{0x68030001, "AnalogOutCh2", Access::Put, VarType::Byte};  // chip 1
inline constexpr Info Online{0x68030000, "Online", Access::Get, VarType::Boolean};
}  // namespace member

// The members' DISPIDs, for calls.
namespace dispid {
inline constexpr automation::DispId ParallelPortAddress = member::ParallelPortAddress.dispid;
inline constexpr automation::DispId Ch_Temp = member::Ch_Temp.dispid;
inline constexpr automation::DispId Ch_Light = member::Ch_Light.dispid;
inline constexpr automation::DispId Ch_R = member::Ch_R.dispid;
inline constexpr automation::DispId Ch_V = member::Ch_V.dispid;
inline constexpr automation::DispId Ch_Ext1 = member::Ch_Ext1.dispid;
inline constexpr automation::DispId Ch_Ext2 = member::Ch_Ext2.dispid;
inline constexpr automation::DispId Ch_Ext3 = member::Ch_Ext3.dispid;
inline constexpr automation::DispId Ch_Ext4 = member::Ch_Ext4.dispid;
inline constexpr automation::DispId AnalogOutCh1 = member::AnalogOutCh1.dispid;
inline constexpr automation::DispId AnalogOutCh2 = member::AnalogOutCh2.dispid;
inline constexpr automation::DispId Online = member::Online.dispid;
}  // namespace dispid

// The DISPID of input channel 1..8 (Ch_Temp .. Ch_Ext4).
constexpr automation::DispId channel_dispid(int channel) { return dispid::Ch_Temp - (channel - 1); }

}  // namespace korva::control
