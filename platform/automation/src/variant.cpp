#include "korva/automation/variant.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "c_number.h"
#include "text_util.h"
#include "korva/automation/runtime_error.h"

namespace korva::automation {

namespace {

[[noreturn]] void type_mismatch() { throw RuntimeError(err::TypeMismatch); }
[[noreturn]] void overflow() { throw RuntimeError(err::Overflow); }
[[noreturn]] void invalid_null() { throw RuntimeError(err::InvalidUseOfNull); }

std::string_view trim_blanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A whole text as a number, for coercion: the text without its surrounding
// blanks must be a number and nothing else. A decimal number beyond the range of a
// double is Overflow; hexadecimal and octal digits are taken as they come.
std::optional<double> parse_number_text(std::string_view text) {
  const std::string_view s = trim_blanks(text);
  const detail::NumberScan number = detail::scan_number(s);
  if (number.length == 0 || number.length != s.size()) return std::nullopt;
  if (number.base == 10 && std::isinf(number.value)) overflow();
  return number.value;
}

// The value as a double, for the numeric targets (Empty is 0, True is -1).
double numeric_value(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Null: invalid_null();
    case VarType::Boolean: return v.boolean() ? -1 : 0;
    case VarType::Byte: return v.byte();
    case VarType::Integer: return v.integer();
    case VarType::Long: return v.long_value();
    case VarType::Single: return v.single();
    case VarType::Double: return v.double_value();
    case VarType::String: {
      auto n = parse_number_text(v.string());
      if (!n) type_mismatch();
      return *n;
    }
    case VarType::Variant: break;
  }
  type_mismatch();
}

// Rounds half to even and checks the range of an integer target.
double to_integral(double x, double lo, double hi) {
  if (std::isnan(x)) overflow();
  const double r = std::nearbyint(x);  // the default rounding mode: halves to even
  if (r < lo || r > hi) overflow();
  return r;
}

// Up to `digits` significant digits, trailing zeros dropped, exponent form for
// very large and very small magnitudes ("1E+20", "1E-05"): always with a point,
// whatever locale the host program runs under, so the text reads back.
std::string format_floating(double x, int digits) {
  if (x == 0) return "0";  // also for -0
  char buf[40];
  const auto end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits).ptr;
  std::string text(buf, end);
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');  // 1E+20, INF, NAN
  return text;
}

}  // namespace

std::string_view type_name(VarType type) {
  switch (type) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Integer: return "Integer";
    case VarType::Long: return "Long";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::String: return "String";
    case VarType::Boolean: return "Boolean";
    case VarType::Variant: return "Variant";
    case VarType::Byte: return "Byte";
  }
  return "Unknown";
}

VarType Variant::type() const {
  static constexpr VarType kinds[] = {VarType::Empty,   VarType::Null, VarType::Boolean,
                                      VarType::Byte,    VarType::Integer, VarType::Long,
                                      VarType::Single,  VarType::Double, VarType::String};
  return kinds[value_.index()];
}

bool Variant::is_numeric() const {
  const auto t = type();
  return t != VarType::Empty && t != VarType::Null && t != VarType::String;
}

#define KORVA_EXACT(method, T)                         \
  T Variant::method() const {                          \
    if (auto p = std::get_if<T>(&value_)) return *p;   \
    type_mismatch();                                   \
  }
KORVA_EXACT(boolean, bool)
KORVA_EXACT(byte, std::uint8_t)
KORVA_EXACT(integer, std::int16_t)
KORVA_EXACT(long_value, std::int32_t)
KORVA_EXACT(single, float)
KORVA_EXACT(double_value, double)
#undef KORVA_EXACT

const std::string& Variant::string() const {
  if (auto p = std::get_if<std::string>(&value_)) return *p;
  type_mismatch();
}

std::string to_text(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return {};
    case VarType::Null: invalid_null();
    case VarType::Boolean: return v.boolean() ? "True" : "False";
    case VarType::Byte: return std::to_string(v.byte());
    case VarType::Integer: return std::to_string(v.integer());
    case VarType::Long: return std::to_string(v.long_value());
    case VarType::Single: return format_floating(v.single(), 7);
    case VarType::Double: return format_floating(v.double_value(), 15);
    case VarType::String: return v.string();
    case VarType::Variant: break;
  }
  type_mismatch();
}

Variant coerce(const Variant& v, VarType target) {
  if (target == VarType::Variant || v.type() == target) return v;
  if (v.is_null()) invalid_null();
  switch (target) {
    case VarType::Empty:
      return Variant();
    case VarType::String:
      return Variant(to_text(v));
    case VarType::Boolean: {
      if (v.type() == VarType::String) {
        const std::string_view s = trim_blanks(v.string());
        if (detail::equals_ignoring_case(s, "True")) return Variant(true);
        if (detail::equals_ignoring_case(s, "False")) return Variant(false);
      }
      return Variant(numeric_value(v) != 0);
    }
    case VarType::Byte:
      // True is all bits set: 255 as a Byte.
      if (v.type() == VarType::Boolean) return Variant(std::uint8_t(v.boolean() ? 255 : 0));
      return Variant(static_cast<std::uint8_t>(to_integral(numeric_value(v), 0, 255)));
    case VarType::Integer:
      return Variant(static_cast<std::int16_t>(to_integral(numeric_value(v), -32768, 32767)));
    case VarType::Long:
      return Variant(static_cast<std::int32_t>(
          to_integral(numeric_value(v), -2147483648.0, 2147483647.0)));
    case VarType::Single: {
      const double x = numeric_value(v);
      if (std::isfinite(x) && std::fabs(x) > FLT_MAX) overflow();
      return Variant(static_cast<float>(x));
    }
    case VarType::Double:
      return Variant(numeric_value(v));
    case VarType::Null:
    case VarType::Variant:
      break;
  }
  type_mismatch();
}

bool to_boolean(const Variant& v) { return coerce(v, VarType::Boolean).boolean(); }
std::uint8_t to_byte(const Variant& v) { return coerce(v, VarType::Byte).byte(); }
std::int16_t to_integer(const Variant& v) { return coerce(v, VarType::Integer).integer(); }
std::int32_t to_long(const Variant& v) { return coerce(v, VarType::Long).long_value(); }
double to_double(const Variant& v) { return coerce(v, VarType::Double).double_value(); }

}  // namespace korva::automation
