#include "korva/automation/type_info.h"

#include "text_util.h"

namespace korva::automation {

const MemberInfo* TypeInfo::member(DispId id) const {
  for (const auto& m : members)
    if (m.dispid == id) return &m;
  return nullptr;
}

const MemberInfo* TypeInfo::member(std::string_view member_name) const {
  for (const auto& m : members)
    if (detail::equals_ignoring_case(m.name, member_name)) return &m;
  return nullptr;
}

const TypeInfo* TypeLibrary::find(std::string_view type_name) const {
  for (const auto& t : types)
    if (t.name == type_name) return &t;
  return nullptr;
}

}  // namespace korva::automation
