#include "korva/automation/dispatch.h"

#include <string>

namespace korva::automation {

const MemberInfo& check_call(const TypeInfo& iface, DispId id, InvokeKind kind,
                             std::span<const Variant> args, Variant& coerced) {
  const MemberInfo* m = iface.member(id);
  const std::string source(iface.name);
  if (m == nullptr) throw RuntimeError(err::ObjectDoesNotSupport, source);
  if (kind == InvokeKind::Get) {
    if (!can_get(m->access)) throw RuntimeError(err::WriteOnlyProperty, source + "." + std::string(m->name));
    if (!args.empty()) throw RuntimeError(err::WrongNumberOfArguments, source + "." + std::string(m->name));
    return *m;
  }
  if (!can_put(m->access)) throw RuntimeError(err::ReadOnlyProperty, source + "." + std::string(m->name));
  if (args.size() != 1) throw RuntimeError(err::WrongNumberOfArguments, source + "." + std::string(m->name));
  coerced = coerce(args[0], m->type);
  return *m;
}

}  // namespace korva::automation
