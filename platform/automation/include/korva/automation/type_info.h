// Type information: what a control library says about its classes and
// interfaces, readable at run time by containers, tools and tests.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "korva/automation/guid.h"
#include "korva/automation/variant.h"

namespace korva::automation {

using DispId = std::int32_t;

// How a member may be reached.
enum class Access : std::uint8_t { Get = 1, Put = 2, GetPut = 3 };

inline bool can_get(Access a) { return (static_cast<int>(a) & 1) != 0; }
inline bool can_put(Access a) { return (static_cast<int>(a) & 2) != 0; }

// One property of a dispatch interface. A get takes no argument and returns a
// value of `type`; a put takes one argument, coerced to `type` before the member runs.
struct MemberInfo {
  DispId dispid;
  std::string_view name;
  Access access;
  VarType type;
};

enum class TypeKind : std::uint8_t { Interface, Dispatch, CoClass };

// Type flags, combinable.
namespace typeflag {
inline constexpr std::uint32_t CanCreate = 0x0002;      // creatable by plain instantiation
inline constexpr std::uint32_t Control = 0x0020;        // to be created as a control
inline constexpr std::uint32_t Dual = 0x0040;           // dispatch and direct calls
inline constexpr std::uint32_t NonExtensible = 0x0080;  // no members beyond the listed
inline constexpr std::uint32_t OleAutomation = 0x0100;  // automation-compatible types only
inline constexpr std::uint32_t Hidden = 0x0010;         // not shown in browsers
inline constexpr std::uint32_t Dispatchable = 0x1000;   // reachable through dispatch
}  // namespace typeflag

// One type of a type library. An interface lists its members in interface order;
// a class names its default interface and its default source interface.
struct TypeInfo {
  TypeKind kind;
  std::string_view name;
  Guid guid;
  std::uint32_t flags;
  std::span<const MemberInfo> members;  // interfaces only
  std::string_view default_interface;   // classes only
  std::string_view default_source;      // classes only

  bool has(std::uint32_t flag) const { return (flags & flag) == flag; }
  const MemberInfo* member(DispId id) const;
  const MemberInfo* member(std::string_view name) const;  // letter case ignored
};

struct TypeLibrary {
  std::string_view name;
  Guid guid;
  std::uint16_t major;
  std::uint16_t minor;
  std::span<const TypeInfo> types;

  const TypeInfo* find(std::string_view type_name) const;
};

}  // namespace korva::automation
