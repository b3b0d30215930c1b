// Property bag: the named values a container saves for a control and hands back
// when it loads it again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korva/automation/variant.h"

namespace korva::automation {

// Names are matched without regard to letter case ("LPT_Address" finds
// "lpt_address"); a write keeps the spelling of the first write of that name.
class PropertyBag {
 public:
  struct Entry {
    std::string name;
    Variant value;
  };

  // The value stored under `name`; raises run-time error 327 "Data value named
  // not found" when there is none.
  Variant read(std::string_view name) const;
  // The value stored under `name`, or `fallback` when there is none.
  Variant read(std::string_view name, const Variant& fallback) const;
  const Variant* find(std::string_view name) const;

  // Stores `value` under `name`, replacing any value of that name.
  void write(std::string_view name, Variant value);
  bool remove(std::string_view name);

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace korva::automation
