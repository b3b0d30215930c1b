#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <string>

#include "korva/automation/number_reader.h"
#include "korva/automation/runtime_error.h"
#include "korva/automation/variant.h"
#include "korva/testing/comma_locale.h"
#include "korva/testing/environment.h"
#include "korva/testing/variant_printer.h"

namespace ka = korva::automation;
using ka::Variant;
using ka::VarType;

namespace {

// The error number coerce() raises, or 0 when it succeeds.
int coerce_error(const Variant& v, VarType t) {
  try {
    ka::coerce(v, t);
    return 0;
  } catch (const ka::RuntimeError& e) {
    return e.number();
  }
}

struct CoerceCase {
  const char* what;
  Variant in;
  VarType target;
  Variant expected;  // when error is 0
  int error;
};

class CoerceTable : public ::testing::TestWithParam<CoerceCase> {};

TEST_P(CoerceTable, GivesValueOrError) {
  const auto& c = GetParam();
  if (c.error != 0) {
    EXPECT_EQ(coerce_error(c.in, c.target), c.error) << c.what;
  } else {
    const Variant out = ka::coerce(c.in, c.target);
    EXPECT_EQ(out.type(), c.target == VarType::Variant ? c.in.type() : c.target) << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

const CoerceCase kCoerceCases[] = {
    {"300 into Byte", Variant(300), VarType::Byte, {}, ka::err::Overflow},
    {"-1 into Byte", Variant(-1), VarType::Byte, {}, ka::err::Overflow},
    {"255 into Byte", Variant(255), VarType::Byte, Variant(std::uint8_t{255}), 0},
    {"text 12 into Byte", Variant("12"), VarType::Byte, Variant(std::uint8_t{12}), 0},
    {"text with blanks", Variant(" 12 "), VarType::Byte, Variant(std::uint8_t{12}), 0},
    {"abc into Byte", Variant("abc"), VarType::Byte, {}, ka::err::TypeMismatch},
    {"12abc into Integer", Variant("12abc"), VarType::Integer, {}, ka::err::TypeMismatch},
    {"empty text into Integer", Variant(""), VarType::Integer, {}, ka::err::TypeMismatch},
    {"text &H378 into Integer", Variant("&H378"), VarType::Integer, Variant(std::int16_t{888}), 0},
    {"Null into Byte", Variant::null(), VarType::Byte, {}, ka::err::InvalidUseOfNull},
    {"Null into String", Variant::null(), VarType::String, {}, ka::err::InvalidUseOfNull},
    {"Null into Variant stays", Variant::null(), VarType::Variant, Variant::null(), 0},
    {"Empty into Byte", Variant(), VarType::Byte, Variant(std::uint8_t{0}), 0},
    {"Empty into String", Variant(), VarType::String, Variant(""), 0},
    {"Empty into Boolean", Variant(), VarType::Boolean, Variant(false), 0},
    {"2.5 rounds to even", Variant(2.5), VarType::Integer, Variant(std::int16_t{2}), 0},
    {"3.5 rounds to even", Variant(3.5), VarType::Integer, Variant(std::int16_t{4}), 0},
    {"-2.5 rounds to even", Variant(-2.5), VarType::Long, Variant(std::int32_t{-2}), 0},
    {"2.6 rounds up", Variant(2.6), VarType::Byte, Variant(std::uint8_t{3}), 0},
    {"text 254.5 rounds to even", Variant("254.5"), VarType::Byte, Variant(std::uint8_t{254}), 0},
    {"255.5 rounds past Byte", Variant(255.5), VarType::Byte, {}, ka::err::Overflow},
    {"-0.5 rounds to 0", Variant(-0.5), VarType::Byte, Variant(std::uint8_t{0}), 0},
    {"32768 into Integer", Variant(32768), VarType::Integer, {}, ka::err::Overflow},
    {"-32768 into Integer", Variant(-32768), VarType::Integer, Variant(std::int16_t{-32768}), 0},
    {"40000 into Integer", Variant(40000), VarType::Integer, {}, ka::err::Overflow},
    {"1e10 into Long", Variant(1e10), VarType::Long, {}, ka::err::Overflow},
    {"1e300 into Single", Variant(1e300), VarType::Single, {}, ka::err::Overflow},
    {"True into Integer is -1", Variant(true), VarType::Integer, Variant(std::int16_t{-1}), 0},
    {"True into Byte is 255", Variant(true), VarType::Byte, Variant(std::uint8_t{255}), 0},
    {"0 into Boolean", Variant(0), VarType::Boolean, Variant(false), 0},
    {"-7 into Boolean", Variant(-7), VarType::Boolean, Variant(true), 0},
    {"text true into Boolean", Variant(" true "), VarType::Boolean, Variant(true), 0},
    {"text yes into Boolean", Variant("yes"), VarType::Boolean, {}, ka::err::TypeMismatch},
    {"text 1D3 into Double", Variant("1D3"), VarType::Double, Variant(1000.0), 0},
    {"text 1e999 into Double", Variant("1e999"), VarType::Double, {}, ka::err::Overflow},
    // The whole text must be the number: what the lenient reader would take a part of
    // is no number here.
    {"text 1e into Double", Variant("1e"), VarType::Double, {}, ka::err::TypeMismatch},
    {"text 1e+ into Double", Variant("1e+"), VarType::Double, {}, ka::err::TypeMismatch},
    {"text &H1G into Long", Variant("&H1G"), VarType::Long, {}, ka::err::TypeMismatch},
    {"text &H into Long", Variant("&H"), VarType::Long, {}, ka::err::TypeMismatch},
    {"text 8 8 into Integer", Variant("8 8"), VarType::Integer, {}, ka::err::TypeMismatch},
    {"text 1.2.3 into Double", Variant("1.2.3"), VarType::Double, {}, ka::err::TypeMismatch},
    {"text &o17 in blanks into Byte", Variant("\t&o17\r\n"), VarType::Byte, Variant(std::uint8_t{15}), 0},
    {"text -.5E+1 into Double", Variant("-.5E+1"), VarType::Double, Variant(-5.0), 0},
    // A sign, a point or an exponent is no number without a digit.
    {"text point into Byte", Variant("."), VarType::Byte, {}, ka::err::TypeMismatch},
    {"text minus into Integer", Variant("-"), VarType::Integer, {}, ka::err::TypeMismatch},
    {"text plus into Byte", Variant("+"), VarType::Byte, {}, ka::err::TypeMismatch},
    {"text minus point into Double", Variant("-."), VarType::Double, {}, ka::err::TypeMismatch},
    {"text e5 into Double", Variant("e5"), VarType::Double, {}, ka::err::TypeMismatch},
    {"Byte into String", Variant(std::uint8_t{200}), VarType::String, Variant("200"), 0},
};
std::string case_name(const ::testing::TestParamInfo<CoerceCase>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}
INSTANTIATE_TEST_SUITE_P(Variant, CoerceTable, ::testing::ValuesIn(kCoerceCases), case_name);

TEST(VariantText, NumbersBooleansAndEmpty) {
  const std::pair<Variant, const char*> cases[] = {
      {Variant(), ""},
      {Variant(888), "888"},
      {Variant(std::int16_t{-32768}), "-32768"},
      {Variant(std::uint8_t{0}), "0"},
      {Variant(888.5), "888.5"},
      {Variant(0.1 + 0.2), "0.3"},
      {Variant(-0.0), "0"},
      {Variant(1e20), "1E+20"},
      {Variant(0.00001), "1E-05"},
      {Variant(123456789012345.0), "123456789012345"},
      {Variant(0.1f), "0.1"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant("&H378"), "&H378"},
  };
  for (const auto& [v, text] : cases) {
    SCOPED_TRACE(::testing::PrintToString(v));
    EXPECT_EQ(ka::to_text(v), text);
  }
}

// A number's text has a point whatever the process locale (a lab program takes
// the user's, where the decimal separator may be a comma), so that it reads back:
// through coercion, which takes only a point, and through the lenient reader of
// the port address, which would stop at a comma (888,5 reads as 888).
TEST(VariantText, APointUnderACommaLocaleAndTheTextReadsBack) {
  korva::testing::isolate();
  const std::string comma = korva::testing::make_comma_locale();
  ASSERT_NE(std::setlocale(LC_ALL, comma.c_str()), nullptr);
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  struct Case {
    Variant value;
    const char* text;
    double reads;  // what the lenient reader makes of the text
  };
  const Case cases[] = {
      {Variant(888.5), "888.5", 888.5},
      {Variant(4.98046875), "4.98046875", 4.98046875},
      {Variant(-1.5e-7), "-1.5E-07", -1.5e-7},
      {Variant(1e20), "1E+20", 1e20},
      {Variant(123456789012345.0), "123456789012345", 123456789012345.0},
      {Variant(0.1f), "0.1", 0.1},
      {Variant(-2.5f), "-2.5", -2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ka::to_text(c.value), c.text);
    const Variant as_text = ka::coerce(c.value, VarType::String);
    EXPECT_EQ(as_text, Variant(c.text));
    EXPECT_EQ(ka::coerce(as_text, c.value.type()), c.value) << "back from its text";
    EXPECT_EQ(ka::read_lenient_number(ka::to_text(c.value)), c.reads);
  }
}

// A failed comparison of Variants names the kind and shows the value.
TEST(VariantPrinter, ShowsTheKindAndTheValue) {
  const std::pair<Variant, const char*> cases[] = {
      {Variant("&H3bc"), "String \"&H3bc\""},
      {Variant(std::uint8_t{42}), "Byte 42"},
      {Variant(std::int16_t{-1}), "Integer -1"},
      {Variant(888.5), "Double 888.5"},
      {Variant(true), "Boolean True"},
      {Variant(), "Empty"},
      {Variant::null(), "Null"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(::testing::PrintToString(v), text);
}

TEST(VariantText, NullIsInvalidUse) {
  try {
    ka::to_text(Variant::null());
    FAIL() << "no error";
  } catch (const ka::RuntimeError& e) {
    EXPECT_EQ(e.number(), ka::err::InvalidUseOfNull);
    EXPECT_EQ(e.description(), "Invalid use of Null");
  }
}

TEST(VariantAccess, WrongKindIsTypeMismatch) {
  EXPECT_EQ(Variant(std::uint8_t{5}).byte(), 5);
  EXPECT_THROW(Variant(5).byte(), ka::RuntimeError);
  EXPECT_EQ(Variant(5).type(), VarType::Long);
  EXPECT_EQ(Variant(std::int16_t{5}).type(), VarType::Integer);
  EXPECT_NE(Variant(std::int16_t{5}), Variant(5));  // same number, other kind
}

}  // namespace
