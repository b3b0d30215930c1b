#include "korva/automation/property_bag.h"

#include <algorithm>

#include "korva/automation/runtime_error.h"
#include "text_util.h"

namespace korva::automation {

const Variant* PropertyBag::find(std::string_view name) const {
  for (const auto& e : entries_)
    if (detail::equals_ignoring_case(e.name, name)) return &e.value;
  return nullptr;
}

Variant PropertyBag::read(std::string_view name) const {
  if (const Variant* v = find(name)) return *v;
  throw RuntimeError(err::DataValueNotFound,
                     std::string(standard_description(err::DataValueNotFound)) + ": " +
                         std::string(name),
                     "PropertyBag");
}

Variant PropertyBag::read(std::string_view name, const Variant& fallback) const {
  const Variant* v = find(name);
  return v ? *v : fallback;
}

void PropertyBag::write(std::string_view name, Variant value) {
  for (auto& e : entries_)
    if (detail::equals_ignoring_case(e.name, name)) {
      e.value = std::move(value);
      return;
    }
  entries_.push_back({std::string(name), std::move(value)});
}

bool PropertyBag::remove(std::string_view name) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return detail::equals_ignoring_case(e.name, name);
  });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

}  // namespace korva::automation
