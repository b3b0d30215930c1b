#include <gtest/gtest.h>

#include "korva/automation/property_bag.h"
#include "korva/automation/runtime_error.h"
#include "korva/testing/variant_printer.h"

namespace ka = korva::automation;
using ka::Variant;

TEST(PropertyBag, NamesMatchInAnyLetterCase) {
  ka::PropertyBag bag;
  bag.write("lpt_address", Variant(std::int16_t{956}));
  EXPECT_EQ(bag.read("LPT_Address"), Variant(std::int16_t{956}));
  EXPECT_EQ(bag.read("LPT_ADDRESS", Variant(0)), Variant(std::int16_t{956}));
  bag.write("LPT_Address", Variant(std::int16_t{888}));
  ASSERT_EQ(bag.entries().size(), 1u);
  EXPECT_EQ(bag.entries()[0].name, "lpt_address");  // the first spelling stays
  EXPECT_EQ(bag.entries()[0].value, Variant(std::int16_t{888}));
}

TEST(PropertyBag, MissingValueRaisesOrGivesTheFallback) {
  ka::PropertyBag bag;
  bag.write("Other", Variant(1));
  try {
    bag.read("LPT_Address");
    FAIL() << "no error";
  } catch (const ka::RuntimeError& e) {
    EXPECT_EQ(e.number(), ka::err::DataValueNotFound);
    EXPECT_NE(e.description().find("LPT_Address"), std::string::npos);
  }
  EXPECT_EQ(bag.read("LPT_Address", Variant(5)), Variant(5));
  EXPECT_TRUE(bag.remove("other"));
  EXPECT_TRUE(bag.empty());
}
