// The port address, saved state, size, identity and registration of the board
// control, created by ProgID as the lab programs create it. None of these calls
// the driver.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <set>

#include "korva/automation/registry.h"
#include "korva/automation/runtime_error.h"
#include "korva/control/korva_members.h"
#include "korva/testing/comma_locale.h"
#include "korva/testing/control_fixture.h"
#include "korva/testing/environment.h"

namespace ka = korva::automation;
namespace kc = korva::control;
namespace kt = korva::testing;
namespace fs = std::filesystem;
using ka::Variant;
using kt::error_number;

namespace {

class KorvaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    korva::testing::register_control();
    korva = ka::create_control(kc::kProgId, &site);
  }
  Variant address() { return korva->get(kc::dispid::ParallelPortAddress); }
  void set_address(const Variant& v) { korva->put(kc::dispid::ParallelPortAddress, v); }

  ka::PlainSite site;
  ka::ControlHandle korva;
};

TEST_F(KorvaTest, NewInstanceStartsAtTheFirstPort) {
  EXPECT_EQ(address(), Variant("&H0"));  // created, not yet initialised
  korva->init_properties();
  EXPECT_EQ(address(), Variant("&H378"));
  EXPECT_EQ(site.message_count(), 0);
}

struct AddressCase {
  Variant value;
  const char* expected;  // nullptr: refused, the previous address stays
};

const AddressCase kAddressCases[] = {
    {Variant(888), "&H378"},
    {Variant("&H278"), "&H278"},
    {Variant(" 8 8 8 "), "&H378"},
    {Variant("&h3bc"), "&H3BC"},
    {Variant(632.0), "&H278"},
    {Variant(956.0f), "&H3BC"},
    {Variant("&O1570"), "&H378"},
    {Variant("8.88e2"), "&H378"},
    {Variant(std::int16_t{956}), "&H3BC"},
    {Variant(889), nullptr},
    {Variant("abc"), nullptr},
    {Variant(), nullptr},
    {Variant("888.5"), nullptr},
    {Variant(888.5), nullptr},
    {Variant(632.25f), nullptr},
    {Variant(true), nullptr},
    {Variant("0x378"), nullptr},
};

class AddressSet : public KorvaTest {
 protected:
  // Each case from 956: an accepted one sets the address without a box, a
  // refused one leaves it and shows the box once.
  void expect_cases() {
    korva->init_properties();
    set_address(Variant(956));
    for (const auto& c : kAddressCases) {
      const Variant before = address();
      const int boxes = site.message_count();
      set_address(c.value);
      SCOPED_TRACE(::testing::PrintToString(c.value));
      if (c.expected != nullptr) {
        EXPECT_EQ(address(), Variant(c.expected));
        EXPECT_EQ(site.message_count(), boxes);
      } else {
        EXPECT_EQ(address(), before);
        ASSERT_EQ(site.message_count(), boxes + 1);
        EXPECT_EQ(site.last_text(), "Error Parallel Port Address");
        EXPECT_EQ(site.last_style(), 0x30);
        EXPECT_EQ(site.last_caption(), "Korvalab");
      }
    }
  }
};

TEST_F(AddressSet, AcceptsTheThreePortsInAnyFormAndRefusesTheRestOnce) { expect_cases(); }

// The host program's locale may have a decimal comma: 888.5 still becomes the
// text 888.5, which is no port, and 632.0 the text 632.
TEST_F(AddressSet, JudgesTheSameUnderACommaLocale) {
  const std::string comma = korva::testing::make_comma_locale();
  ASSERT_NE(std::setlocale(LC_ALL, comma.c_str()), nullptr);
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  expect_cases();
}

TEST_F(KorvaTest, GetTextIsAcceptedBackBySet) {
  for (int port : {956, 632, 888}) {
    set_address(Variant(port));
    const Variant text = address();
    set_address(Variant(632));
    set_address(text);
    EXPECT_EQ(address(), text);
  }
  EXPECT_EQ(site.message_count(), 0);
}

TEST_F(KorvaTest, NullIsInvalidUseAndChangesNothing) {
  korva->init_properties();
  EXPECT_EQ(error_number([&] { set_address(Variant::null()); }), ka::err::InvalidUseOfNull);
  EXPECT_EQ(address(), Variant("&H378"));
  EXPECT_EQ(site.message_count(), 0);
}

TEST_F(KorvaTest, SavedStateIsRestoredAsStoredAndSavedEveryTime) {
  struct BagCase {
    const char* name;
    Variant stored;
    const char* expected;
  };
  const BagCase cases[] = {
      {"LPT_Address", Variant(std::int16_t{956}), "&H3BC"},
      {"lpt_address", Variant(std::int16_t{956}), "&H3BC"},
      {"LPT_ADDRESS", Variant("632"), "&H278"},
      {"LPT_Address", Variant(std::int16_t{1234}), "&H4D2"},  // not compared with the ports
      {"LPT_Address", Variant(std::int16_t{-2}), "&HFFFE"},
      {"LPT_Address", Variant(40000), "&H0"},                 // Overflow, ignored
      {"LPT_Address", Variant("abc"), "&H0"},                 // Type mismatch, ignored
      {"LPT_Address", Variant::null(), "&H0"},
      {"Other", Variant(std::int16_t{888}), "&H0"},           // no value of that name
  };
  for (const auto& c : cases) {
    auto loaded = ka::create_control(kc::kProgId, &site);
    ka::PropertyBag bag;
    bag.write(c.name, c.stored);
    loaded->read_properties(bag);
    EXPECT_EQ(loaded->get(kc::dispid::ParallelPortAddress), Variant(c.expected)) << c.name;
  }
  EXPECT_EQ(site.message_count(), 0);

  ka::PropertyBag empty_in, saved;
  korva->read_properties(empty_in);
  korva->write_properties(saved);
  EXPECT_EQ(saved.read("LPT_Address"), Variant(std::int16_t{0}));

  korva->init_properties();
  korva->write_properties(saved);
  EXPECT_EQ(saved.read("lpt_address"), Variant(std::int16_t{888}));
  EXPECT_EQ(saved.entries().size(), 1u);
}

TEST(KorvaSize, ResizeAlwaysEndsAtHalfAnInchSquare) {
  korva::testing::isolate();
  korva::testing::register_control();
  kt::ResizingSite site;
  auto korva = ka::create_control(kc::kProgId, &site);
  site.attach(korva.get());
  for (const ka::Extent asked : {ka::Extent{2000, 300}, ka::Extent{720, 100}, ka::Extent{0, 0}}) {
    site.ka::PlainSite::set_width(asked.width);
    site.ka::PlainSite::set_height(asked.height);
    korva->resize();
    EXPECT_EQ(site.extent(), (ka::Extent{720, 720}));
  }
}

TEST(KorvaIdentity, TypeInformation) {
  korva::testing::isolate();
  korva::testing::register_control();
  auto korva = ka::create_control(kc::kProgId);
  const ka::TypeLibrary& lib = *korva.server_info().type_library;
  EXPECT_EQ(lib.name, "KorvalabOCX");
  EXPECT_EQ(lib.major, 1);
  EXPECT_EQ(lib.minor, 0);
  ASSERT_EQ(lib.types.size(), 3u);

  const ka::TypeInfo* iface = lib.find("_Korva");
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(&korva->interface_info(), iface);
  namespace tf = ka::typeflag;
  EXPECT_TRUE(iface->has(tf::Dual | tf::Hidden | tf::NonExtensible | tf::OleAutomation));
  using ka::Access;
  using ka::VarType;
  const ka::MemberInfo expected[] = {
      {0x6803000B, "ParallelPortAddress", Access::GetPut, VarType::Variant},
      {0x6803000A, "Ch_Temp", Access::Get, VarType::Byte},
      {0x68030009, "Ch_Light", Access::Get, VarType::Byte},
      {0x68030008, "Ch_R", Access::Get, VarType::Byte},
      {0x68030007, "Ch_V", Access::Get, VarType::Byte},
      {0x68030006, "Ch_Ext1", Access::Get, VarType::Byte},
      {0x68030005, "Ch_Ext2", Access::Get, VarType::Byte},
      {0x68030004, "Ch_Ext3", Access::Get, VarType::Byte},
      {0x68030003, "Ch_Ext4", Access::Get, VarType::Byte},
      {0x68030002, "AnalogOutCh1", Access::Put, VarType::Byte},
      {0x68030001, "AnalogOutCh2", Access::Put, VarType::Byte},
      {0x68030000, "Online", Access::Get, VarType::Boolean},
  };
  ASSERT_EQ(iface->members.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(iface->members[i].dispid, expected[i].dispid) << i;
    EXPECT_EQ(iface->members[i].name, expected[i].name) << i;
    EXPECT_EQ(iface->members[i].access, expected[i].access) << i;
    EXPECT_EQ(iface->members[i].type, expected[i].type) << i;
  }

  const ka::TypeInfo* source = lib.find("__Korva");
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->kind, ka::TypeKind::Dispatch);
  EXPECT_TRUE(source->members.empty());

  const ka::TypeInfo* cls = lib.find("Korva");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->kind, ka::TypeKind::CoClass);
  EXPECT_TRUE(cls->has(tf::Control));
  EXPECT_FALSE(cls->has(tf::CanCreate));
  EXPECT_EQ(cls->default_interface, "_Korva");
  EXPECT_EQ(cls->default_source, "__Korva");
}

TEST(KorvaIdentity, VersionRecordAndPictures) {
  korva::testing::isolate();
  const ka::ServerInfo& info = ka::load_server_info(korva::testing::control_library());
  const ka::VersionRecord& v = *info.version;
  EXPECT_EQ((std::vector<int>(v.file_version, v.file_version + 4)), (std::vector<int>{1, 0, 0, 1}));
  EXPECT_EQ((std::vector<int>(v.product_version, v.product_version + 4)), (std::vector<int>{1, 0, 0, 1}));
  EXPECT_EQ(v.version_text, "1.00.0001");
  EXPECT_EQ(v.product_name, "KorvalabOCX");
  EXPECT_EQ(v.file_description, "KorvalabOCX Build 22.01.03");
  EXPECT_EQ(v.comments, "Control for Korvalab");
  EXPECT_TRUE(v.self_registering);

  const ka::Bitmap* toolbox = info.bitmap(30000);
  ASSERT_NE(toolbox, nullptr);
  EXPECT_EQ(toolbox->width, 16);
  EXPECT_EQ(toolbox->height, 15);
  EXPECT_EQ(toolbox->bits_per_pixel, 24);
  EXPECT_EQ(toolbox->pixels.size(), 16u * 15 * 3);

  korva::testing::register_control();
  auto korva = ka::create_control(kc::kProgId);
  const ka::Bitmap& face = korva->face();
  EXPECT_EQ(face.width, 48);
  EXPECT_EQ(face.height, 48);
  EXPECT_EQ(face.bits_per_pixel, 24);
  ASSERT_EQ(face.pixels.size(), 48u * 48 * 3);
  // A grey bevelled square (light top-left edge, dark bottom-right edge) around
  // a green board that carries black chips.
  EXPECT_EQ(face.rgb(0, 0), 0xFFFFFFu);
  EXPECT_EQ(face.rgb(47, 47), 0x404040u);
  EXPECT_EQ(face.rgb(3, 24), 0xC0C0C0u);
  std::set<std::uint32_t> board_colours;
  for (int y = 8; y <= 36; ++y)
    for (int x = 5; x <= 42; ++x) board_colours.insert(face.rgb(x, y));
  EXPECT_TRUE(board_colours.count(0x008000u));
  EXPECT_TRUE(board_colours.count(0x101010u));
}

}  // namespace
