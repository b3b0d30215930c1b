// Dispatch by DISPID: the one way callers reach a control's members.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "korva/automation/runtime_error.h"
#include "korva/automation/type_info.h"
#include "korva/automation/variant.h"

namespace korva::automation {

enum class InvokeKind { Get, Put };

// An object whose members are called by DISPID with Variant arguments.
//
// invoke() finds the member, checks that it can be reached the way asked
// (438 otherwise), checks the argument count (450), coerces a put's argument to
// the member's declared type (6, 13, 94 from coerce(); the member never sees a
// value it cannot hold) and runs it. Whatever the member raises reaches the
// caller unchanged: a RuntimeError, a driver's std::range_error("Range check
// error"), a port-I/O failure.
class Dispatch {
 public:
  virtual ~Dispatch() = default;

  // The interface this object is called through, with its members in order.
  virtual const TypeInfo& interface_info() const = 0;

  virtual Variant invoke(DispId id, InvokeKind kind, std::span<const Variant> args) = 0;

  Variant get(DispId id) { return invoke(id, InvokeKind::Get, {}); }
  void put(DispId id, const Variant& value) { invoke(id, InvokeKind::Put, {&value, 1}); }
};

// The member table of a control: one row per member, with its handlers. A
// get-only member has no put handler and the other way round.
template <class Object>
struct Member {
  MemberInfo info;
  Variant (*get)(Object&);
  void (*put)(Object&, const Variant&);
};

// The MemberInfo column of a member table, for the interface's type information
// (so the type information and the handlers cannot disagree).
template <class Object, std::size_t N>
constexpr std::array<MemberInfo, N> member_infos(const Member<Object> (&table)[N]) {
  std::array<MemberInfo, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = table[i].info;
  return out;
}

// Looks the member up and checks kind and argument count; returns the row and,
// for a put, the argument coerced to the member's type in `coerced`.
// Raises 438 for an unknown DISPID or a kind the member does not allow, 450 for
// a wrong argument count, and the errors of coerce().
const MemberInfo& check_call(const TypeInfo& iface, DispId id, InvokeKind kind,
                             std::span<const Variant> args, Variant& coerced);

// invoke() for an object served by a member table; iface.members must be
// member_infos(table).
template <class Object, std::size_t N>
Variant invoke_member(const Member<Object> (&table)[N], const TypeInfo& iface, Object& object,
                      DispId id, InvokeKind kind, std::span<const Variant> args) {
  Variant value;
  const MemberInfo& info = check_call(iface, id, kind, args, value);
  const auto& row = table[&info - iface.members.data()];
  if (kind == InvokeKind::Get) return row.get(object);
  row.put(object, value);
  return {};
}

}  // namespace korva::automation
