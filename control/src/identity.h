// What the control library says about itself: identifiers, type library,
// pictures, version record.
#pragma once

#include <span>

#include "korva/automation/server.h"

namespace korva::control {

// Fixed for good: containers and saved windows know the control by them.
inline constexpr korva::automation::Guid kLibId{0xD0F28759, 0x1447, 0x4088, {0xB7, 0xCF, 0xEA, 0x9C, 0xB2, 0x04, 0x19, 0x09}};
inline constexpr korva::automation::Guid kIid_Korva{0x829343F9, 0x3868, 0x41DD, {0xA3, 0x45, 0x2A, 0x19, 0x0D, 0xA0, 0xFD, 0x02}};
inline constexpr korva::automation::Guid kDiid_Korva_Events{0x0EA9E8B5, 0x03E6, 0x4B18, {0x82, 0x96, 0xDE, 0x30, 0x59, 0x49, 0x22, 0x2E}};
inline constexpr korva::automation::Guid kClsid_Korva{0x8ED2AFE2, 0x2032, 0x4F38, {0x8E, 0x16, 0x10, 0x64, 0x38, 0xE8, 0xA0, 0xED}};

inline constexpr int kToolboxBitmapId = 30000;

// The members of _Korva in interface order (from the member table).
extern const std::span<const korva::automation::MemberInfo> korva_members;

const korva::automation::TypeInfo& korva_interface();
const korva::automation::ServerInfo& server_info();
const korva::automation::Bitmap& face_picture();   // 48 x 48, 24 bits
const korva::automation::Bitmap& toolbox_image();  // 16 x 15, 24 bits

}  // namespace korva::control
