// GoogleTest's printer for Variant: a failed comparison shows the value's kind
// and its text (String "&H3bc", Byte 42, Double 888.5, Boolean True, Empty,
// Null) instead of the bytes of the object. Include it in every test file that
// compares Variants, so that one program prints them one way.
#pragma once

#include <ostream>

#include "korva/automation/variant.h"

namespace korva::automation {

inline void PrintTo(const Variant& v, std::ostream* os) {
  *os << type_name(v.type());
  if (v.is_empty() || v.is_null()) return;
  if (v.type() == VarType::String) {
    *os << " \"" << v.string() << '"';
  } else {
    *os << ' ' << to_text(v);
  }
}

}  // namespace korva::automation
