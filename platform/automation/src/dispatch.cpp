#include "korva/automation/dispatch.h"

#include <string>

namespace korva::automation {

Variant check_call(std::string_view interface_name, const MemberInfo* member, InvokeKind kind,
                   std::span<const Variant> args) {
  if (member == nullptr) throw RuntimeError(err::ObjectDoesNotSupport, std::string(interface_name));
  const auto refuse = [&](int number) {
    throw RuntimeError(number, std::string(interface_name) + "." + std::string(member->name));
  };
  if (kind == InvokeKind::Get) {
    if (!can_get(member->access)) refuse(err::WriteOnlyProperty);
    if (!args.empty()) refuse(err::WrongNumberOfArguments);
    return {};
  }
  if (!can_put(member->access)) refuse(err::ReadOnlyProperty);
  if (args.size() != 1) refuse(err::WrongNumberOfArguments);
  return coerce(args[0], member->type);
}

}  // namespace korva::automation
