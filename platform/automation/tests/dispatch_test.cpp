#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "korva/automation/dispatch.h"
#include "korva/testing/variant_printer.h"

namespace ka = korva::automation;
using ka::Access;
using ka::Variant;
using ka::VarType;

namespace {

// A small object served by a member table, recording what its handlers receive.
struct Gadget {
  std::vector<Variant> received;
  int gets = 0;
  std::uint8_t level = 7;
};

constexpr ka::Member<Gadget> kTable[] = {
    {{10, "Level", Access::Get, VarType::Byte}, [](Gadget& g) { ++g.gets; return Variant(g.level); }, nullptr},
    {{11, "Output", Access::Put, VarType::Byte}, nullptr, [](Gadget& g, const Variant& v) { g.received.push_back(v); }},
    {{12, "Address", Access::GetPut, VarType::Variant}, [](Gadget&) { return Variant("&H0"); },
     [](Gadget& g, const Variant& v) { g.received.push_back(v); }},
    {{13, "Broken", Access::Get, VarType::Byte},
     [](Gadget&) -> Variant { throw std::range_error("Range check error"); }, nullptr},
};
constexpr auto kMembers = ka::member_infos(kTable);
const ka::TypeInfo kIface{ka::TypeKind::Interface, "_Gadget", {}, 0, kMembers, {}, {}};

Variant call(Gadget& g, ka::DispId id, ka::InvokeKind kind, std::vector<Variant> args) {
  return ka::invoke_member(kTable, kIface, g, id, kind, args);
}

int error_of(Gadget& g, ka::DispId id, ka::InvokeKind kind, std::vector<Variant> args) {
  try {
    call(g, id, kind, std::move(args));
    return 0;
  } catch (const ka::RuntimeError& e) {
    return e.number();
  }
}

TEST(Dispatch, PutCoercesToTheDeclaredTypeBeforeTheMemberRuns) {
  Gadget g;
  call(g, 11, ka::InvokeKind::Put, {Variant(128)});
  call(g, 11, ka::InvokeKind::Put, {Variant(" 9 ")});
  ASSERT_EQ(g.received.size(), 2u);
  EXPECT_EQ(g.received[0], Variant(std::uint8_t{128}));
  EXPECT_EQ(g.received[1], Variant(std::uint8_t{9}));
}

TEST(Dispatch, RefusedArgumentsNeverReachTheMember) {
  Gadget g;
  EXPECT_EQ(error_of(g, 11, ka::InvokeKind::Put, {Variant(300)}), ka::err::Overflow);
  EXPECT_EQ(error_of(g, 11, ka::InvokeKind::Put, {Variant("abc")}), ka::err::TypeMismatch);
  EXPECT_EQ(error_of(g, 11, ka::InvokeKind::Put, {Variant::null()}), ka::err::InvalidUseOfNull);
  EXPECT_TRUE(g.received.empty());
}

TEST(Dispatch, VariantMemberGetsTheArgumentUnchanged) {
  Gadget g;
  call(g, 12, ka::InvokeKind::Put, {Variant::null()});
  call(g, 12, ka::InvokeKind::Put, {Variant(888.5)});
  ASSERT_EQ(g.received.size(), 2u);
  EXPECT_TRUE(g.received[0].is_null());
  EXPECT_EQ(g.received[1], Variant(888.5));
}

TEST(Dispatch, KindArgumentCountAndUnknownMembers) {
  Gadget g;
  EXPECT_EQ(error_of(g, 99, ka::InvokeKind::Get, {}), ka::err::ObjectDoesNotSupport);
  EXPECT_EQ(error_of(g, 10, ka::InvokeKind::Put, {Variant(1)}), ka::err::ReadOnlyProperty);
  EXPECT_EQ(error_of(g, 11, ka::InvokeKind::Get, {}), ka::err::WriteOnlyProperty);
  EXPECT_EQ(error_of(g, 10, ka::InvokeKind::Get, {Variant(1)}), ka::err::WrongNumberOfArguments);
  EXPECT_EQ(error_of(g, 12, ka::InvokeKind::Put, {}), ka::err::WrongNumberOfArguments);
  EXPECT_EQ(g.gets, 0);
  EXPECT_TRUE(g.received.empty());
}

TEST(Dispatch, GetRunsTheRowOfItsDispid) {
  Gadget g;
  g.level = 42;
  EXPECT_EQ(call(g, 10, ka::InvokeKind::Get, {}), Variant(std::uint8_t{42}));
  EXPECT_EQ(call(g, 12, ka::InvokeKind::Get, {}), Variant("&H0"));
  EXPECT_EQ(g.gets, 1);
}

TEST(Dispatch, WhatTheMemberRaisesReachesTheCallerUnchanged) {
  Gadget g;
  try {
    call(g, 13, ka::InvokeKind::Get, {});
    FAIL() << "no error";
  } catch (const std::range_error& e) {
    EXPECT_STREQ(e.what(), "Range check error");
  }
}

// The type information finds a member by its DISPID, or by its whole name in
// any letter case; nothing else matches.
TEST(Dispatch, MembersAreFoundByDispidOrByWholeNameInAnyCase) {
  const std::pair<const char*, ka::DispId> by_name[] = {
      {"Address", 12}, {"aDDRESS", 12}, {"level", 10}, {"OUTPUT", 11},
      {"Addres", -1},  {"Address ", -1}, {"", -1},     {"Nothing", -1},
  };
  for (const auto& [name, dispid] : by_name) {
    const ka::MemberInfo* m = kIface.member(name);
    EXPECT_EQ(m ? m->dispid : -1, dispid) << '"' << name << '"';
  }
  for (const ka::DispId id : {10, 11, 12, 13}) {
    SCOPED_TRACE(::testing::Message() << "DISPID " << id);
    const ka::MemberInfo* m = kIface.member(id);
    ASSERT_NE(m, nullptr) << id;
    EXPECT_EQ(m->dispid, id);
  }
  EXPECT_EQ(kIface.member(ka::DispId{99}), nullptr);
}

}  // namespace
