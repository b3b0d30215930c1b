// Variant coercion of any value to every kind: only the three coercion errors
// come out (6 Overflow, 13 Type mismatch, 94 Invalid use of Null), a result has
// the kind asked for, the integer kinds agree with each other on range and
// rounding, and a value survives the trip through its text.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "check.h"
#include "korva/automation/runtime_error.h"
#include "korva/automation/variant.h"
#include "variant_text.h"

namespace ka = korva::automation;
using ka::Variant;
using ka::VarType;
using korva::fuzz::printable;

namespace {

constexpr VarType kTargets[] = {VarType::Empty,  VarType::Null,   VarType::Integer, VarType::Long,
                                VarType::Single, VarType::Double, VarType::String,  VarType::Boolean,
                                VarType::Variant, VarType::Byte};

struct Outcome {
  std::optional<Variant> value;
  int error = 0;
};

Outcome coerce(const Variant& v, VarType target, const std::string& story) {
  try {
    return {ka::coerce(v, target), 0};
  } catch (const ka::RuntimeError& e) {
    const int n = e.number();
    KORVA_FUZZ_CHECK(n == ka::err::Overflow || n == ka::err::TypeMismatch || n == ka::err::InvalidUseOfNull,
                     story + " to " + std::string(ka::type_name(target)) + " raised " + std::to_string(n));
    return {std::nullopt, n};
  }
}

// The integer kinds and their ranges.
struct IntegerKind {
  VarType type;
  double lo, hi;
};
constexpr IntegerKind kIntegers[] = {{VarType::Byte, 0, 255},
                                     {VarType::Integer, -32768, 32767},
                                     {VarType::Long, -2147483648.0, 2147483647.0}};

double integer_of(const Variant& v) {
  switch (v.type()) {
    case VarType::Byte: return v.byte();
    case VarType::Integer: return v.integer();
    case VarType::Long: return v.long_value();
    default: return NAN;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string text(korva::fuzz::as_text(data, size));
  const Variant v = korva::fuzz::variant_from_text(text);
  const std::string story = std::string(ka::type_name(v.type())) + " from " + printable(text);

  for (VarType target : kTargets) {
    const Outcome out = coerce(v, target, story);
    if (out.value) {
      const VarType expected = target == VarType::Variant ? v.type() : target;
      KORVA_FUZZ_CHECK(out.value->type() == expected,
                       story + " to " + std::string(ka::type_name(target)) + " gave a " +
                           std::string(ka::type_name(out.value->type())));
    }
    if (v.is_null() && target != VarType::Variant && target != VarType::Null)
      KORVA_FUZZ_CHECK(out.error == ka::err::InvalidUseOfNull, story + ": Null must raise 94");
  }

  // Every integer kind reads the value as its Double rounded half to even, or
  // overflows exactly when that lies outside its range. (Boolean is the one
  // exception: True is 255 as a Byte, -1 otherwise.)
  const Outcome as_double = coerce(v, VarType::Double, story);
  if (as_double.value && v.type() != VarType::Boolean) {
    const double d = as_double.value->double_value();
    const double rounded = std::nearbyint(d);
    for (const IntegerKind& kind : kIntegers) {
      const Outcome out = coerce(v, kind.type, story);
      const std::string what = story + " (Double " + std::to_string(d) + ") to " +
                               std::string(ka::type_name(kind.type));
      if (std::isnan(d) || rounded < kind.lo || rounded > kind.hi) {
        KORVA_FUZZ_CHECK(out.error == ka::err::Overflow, what + " must overflow");
      } else {
        KORVA_FUZZ_CHECK(out.value && integer_of(*out.value) == rounded, what + " must be " +
                                                                               std::to_string(rounded));
      }
    }
  }

  // Through its text and back: integers and Booleans exactly, Double to its 15
  // significant digits, Single to its 7.
  if (v.is_numeric()) {
    const Outcome as_text = coerce(v, VarType::String, story);
    KORVA_FUZZ_CHECK(as_text.value.has_value(), story + " has no text");
    const Outcome back = coerce(*as_text.value, v.type(), story + " as text " + printable(as_text.value->string()));
    const std::string what = story + " via " + printable(as_text.value->string());
    switch (v.type()) {
      case VarType::Single:
      case VarType::Double: {
        const double x = v.type() == VarType::Single ? v.single() : v.double_value();
        if (!std::isfinite(x)) break;  // infinities and NaN have no number text to come back from
        KORVA_FUZZ_CHECK(back.value.has_value(), what + " does not come back");
        const double y = v.type() == VarType::Single ? back.value->single() : back.value->double_value();
        // Relative, plus the spacing of the subnormal numbers, which carry fewer digits.
        const double tolerance = v.type() == VarType::Single ? std::fabs(x) * 1e-6 + FLT_TRUE_MIN
                                                             : std::fabs(x) * 1e-14 + 2 * DBL_TRUE_MIN;
        KORVA_FUZZ_CHECK(std::fabs(x - y) <= tolerance, what + " comes back as " + std::to_string(y));
        break;
      }
      default:
        KORVA_FUZZ_CHECK(back.value && *back.value == v, what + " does not come back the same");
    }
  }
  return 0;
}
