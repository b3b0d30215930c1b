// Variant: the one value type that crosses the dispatch interface, with the
// Automation conversions every caller and every control relies on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace korva::automation {

// The kinds of value a Variant holds. The numbers are the usual Automation type
// codes, so a value's kind prints the same way everywhere.
enum class VarType : std::uint16_t {
  Empty = 0,     // never assigned: "" as text, 0 as a number
  Null = 1,      // deliberately no value: most conversions raise error 94
  Integer = 2,   // 16-bit signed
  Long = 3,      // 32-bit signed
  Single = 4,    // float
  Double = 5,    // double
  String = 8,    // UTF-8 text
  Boolean = 11,  // true is -1, false is 0
  Variant = 12,  // a declared type only: "whatever the caller passes, unchanged"
  Byte = 17,     // 8-bit unsigned
};

// "Integer", "Byte", ... (the names used in error descriptions and listings).
std::string_view type_name(VarType type);

class Variant {
 public:
  struct NullTag {};

  Variant() = default;  // Empty
  Variant(NullTag) : value_(NullTag{}) {}
  Variant(bool b) : value_(b) {}
  Variant(std::uint8_t v) : value_(v) {}
  Variant(std::int16_t v) : value_(v) {}
  Variant(std::int32_t v) : value_(v) {}
  Variant(float v) : value_(v) {}
  Variant(double v) : value_(v) {}
  Variant(std::string s) : value_(std::move(s)) {}
  Variant(std::string_view s) : value_(std::string(s)) {}
  Variant(const char* s) : value_(std::string(s)) {}

  static Variant null() { return Variant(NullTag{}); }

  VarType type() const;
  bool is_empty() const { return value_.index() == 0; }
  bool is_null() const { return value_.index() == 1; }
  bool is_numeric() const;  // Boolean, Byte, Integer, Long, Single, Double

  // Exact access to the held value; each raises Type mismatch (13) when the
  // Variant holds another kind. For converting access use the free functions below.
  bool boolean() const;
  std::uint8_t byte() const;
  std::int16_t integer() const;
  std::int32_t long_value() const;
  float single() const;
  double double_value() const;
  const std::string& string() const;

  // Same kind and same value (Empty == Empty, Null == Null).
  friend bool operator==(const Variant& a, const Variant& b) { return a.value_ == b.value_; }

 private:
  friend bool operator==(NullTag, NullTag) { return true; }
  using Storage = std::variant<std::monostate, NullTag, bool, std::uint8_t, std::int16_t,
                               std::int32_t, float, double, std::string>;
  Storage value_;
};

// Automation Boolean as a number: true is -1, false is 0.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

// The standard Variant-to-text conversion: Empty is "", a number its decimal text
// ("888", "-1.5", "1E+20"; up to 15 significant digits for Double, 7 for Single,
// always '.' as decimal separator), Boolean "True" or "False", Null raises
// Invalid use of Null (94).
std::string to_text(const Variant& v);

// Converts `v` to `target` as the dispatch layer does before a member runs:
// - Null raises Invalid use of Null (94) for every target except Variant;
// - Empty becomes 0, "" or False;
// - text becomes a number if, without surrounding blanks, it is a decimal number
//   (sign, digits, point, exponent with E or D) or &H/&O digits, or "True"/"False";
//   anything else raises Type mismatch (13);
// - Single and Double become integers rounded half to even (2.5 -> 2, 3.5 -> 4);
// - a value outside the target's range raises Overflow (6): Byte 0..255,
//   Integer -32768..32767, Long -2^31..2^31-1, Single the float range;
// - Boolean true is -1 as a number, "True" as text; any nonzero number is true;
// - target Variant returns `v` unchanged.
Variant coerce(const Variant& v, VarType target);

// Shorthands for coerce(v, T) followed by the exact accessor.
bool to_boolean(const Variant& v);
std::uint8_t to_byte(const Variant& v);
std::int16_t to_integer(const Variant& v);
std::int32_t to_long(const Variant& v);
double to_double(const Variant& v);

}  // namespace korva::automation
