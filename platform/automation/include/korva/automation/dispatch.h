// Dispatch by DISPID: the one way callers reach a control's members.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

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

// The row of `table` for member `id`, or null when the table has none.
template <class Object, std::size_t N>
constexpr const Member<Object>* find_member(const Member<Object> (&table)[N], DispId id) {
  for (const Member<Object>& row : table) {
    if (row.info.dispid == id) return &row;
  }
  return nullptr;
}

// Checks a call of `member` of the interface `interface_name` (null: the
// interface has no member of the DISPID asked for); returns, for a put, the
// argument coerced to the member's type. Raises 438 for no member or a kind the
// member does not allow, 450 for a wrong argument count, and the errors of coerce().
Variant check_call(std::string_view interface_name, const MemberInfo* member, InvokeKind kind,
                   std::span<const Variant> args);

// invoke() for an object served by a member table; `iface` is the interface the
// table serves (its name is the source of the errors raised).
template <class Object, std::size_t N>
Variant invoke_member(const Member<Object> (&table)[N], const TypeInfo& iface, Object& object,
                      DispId id, InvokeKind kind, std::span<const Variant> args) {
  const Member<Object>* row = find_member(table, id);
  const Variant value = check_call(iface.name, row != nullptr ? &row->info : nullptr, kind, args);
  if (kind == InvokeKind::Get) return row->get(object);
  row->put(object, value);
  return {};
}

}  // namespace korva::automation
