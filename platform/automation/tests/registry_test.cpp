#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "korva/automation/create.h"
#include "korva/automation/registry.h"
#include "korva/testing/environment.h"

namespace ka = korva::automation;
namespace fs = std::filesystem;

namespace {

// A server description like a control library's, registered without loading one.
constexpr ka::Guid kClsid{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr ka::Guid kIid{0x11111111, 0x2222, 0x3333, {9, 9, 9, 9, 9, 9, 9, 9}};
constexpr ka::Guid kLibid{0x11111111, 0x2222, 0x3333, {7, 7, 7, 7, 7, 7, 7, 7}};
const ka::TypeInfo kTypes[] = {
    {ka::TypeKind::Dispatch, "_Widget", kIid, 0, {}, {}, {}},
    {ka::TypeKind::CoClass, "Widget", kClsid, ka::typeflag::Control, {}, "_Widget", {}},
};
const ka::TypeLibrary kLib{"WidgetLib", kLibid, 1, 0, kTypes};
const ka::ClassDescription kClasses[] = {
    {"Widget", kClsid, "WidgetLib.Widget", "Apartment", true, 148881, 30000}};
const ka::ServerInfo kServer{&kLib, kClasses, {}, nullptr};

std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.insert(e.path().string());
  return out;
}

TEST(Registry, RegisterFindUnregisterLeavesNothingBehind) {
  const fs::path& home = korva::testing::isolate();
  const fs::path data = home / "data";
  std::ofstream(data / "unrelated.txt") << "kept";
  const auto before = tree(data);

  ka::register_server(kServer, "/opt/widgets/libWidget.so");
  EXPECT_EQ(ka::registry_root(), data / "korvalab");
  for (const char* name : {"WidgetLib.Widget", "widgetlib.WIDGET"}) {
    const auto rec = ka::find_class(name);
    ASSERT_TRUE(rec) << name;
    EXPECT_EQ(rec->clsid, kClsid);
    EXPECT_EQ(rec->library, "/opt/widgets/libWidget.so");
    EXPECT_EQ(rec->threading_model, "Apartment");
    EXPECT_TRUE(rec->control);
    EXPECT_EQ(rec->misc_status, 148881u);
    EXPECT_EQ(rec->toolbox_bitmap, 30000);
    EXPECT_EQ(rec->type_library, kLibid);
    EXPECT_EQ(rec->type_library_version, "1.0");
  }
  EXPECT_TRUE(fs::exists(data / "korvalab" / "Interface" / (ka::to_string(kIid) + ".interface")));

  ka::unregister_server(kServer);
  EXPECT_EQ(tree(data), before);
  EXPECT_FALSE(ka::find_class("WidgetLib.Widget"));
}

TEST(Registry, UnregisteredProgIdSaysHowToRegister) {
  korva::testing::isolate();
  try {
    ka::create_control("KorvalabOCX.Korva");
    FAIL() << "no error";
  } catch (const ka::RuntimeError& e) {
    EXPECT_EQ(e.number(), ka::err::CantCreateObject);
    EXPECT_NE(e.description().find("KorvalabOCX.Korva"), std::string::npos);
    EXPECT_NE(e.description().find("korva-regsvr"), std::string::npos);
  }
}

TEST(Registry, ClassWhoseLibraryIsGoneCannotBeCreated) {
  korva::testing::isolate();
  ka::register_server(kServer, "/nonexistent/libWidget.so");
  try {
    ka::create_control("WidgetLib.Widget");
    FAIL() << "no error";
  } catch (const ka::RuntimeError& e) {
    EXPECT_EQ(e.number(), ka::err::CantCreateObject);
    EXPECT_NE(e.description().find("/nonexistent/libWidget.so"), std::string::npos);
  }
}

TEST(Guid, TextRoundTrip) {
  const std::string text = ka::to_string(kClsid);
  EXPECT_EQ(text, "{11111111-2222-3333-0102-030405060708}");
  EXPECT_EQ(ka::parse_guid(text), kClsid);
  EXPECT_EQ(ka::parse_guid("11111111-2222-3333-0102-030405060708"), kClsid);
  EXPECT_FALSE(ka::parse_guid("{11111111-2222-3333-0102-03040506070}"));
  EXPECT_FALSE(ka::parse_guid("{11111111x2222-3333-0102-030405060708}"));
}

}  // namespace
