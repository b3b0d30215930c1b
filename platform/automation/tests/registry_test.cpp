#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "korva/automation/create.h"
#include "korva/automation/registry.h"
#include "korva/automation/runtime_error.h"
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
    SCOPED_TRACE(name);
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

  ka::unregister_server(kServer, "/opt/widgets/libWidget.so");
  EXPECT_EQ(tree(data), before);
  EXPECT_FALSE(ka::find_class("WidgetLib.Widget"));
  EXPECT_TRUE(ka::last_unregistration().left.empty());
}

// Another class under the same ProgID, in a type library of its own.
constexpr ka::Guid kOtherClsid{0x44444444, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr ka::Guid kOtherLibid{0x44444444, 0x2222, 0x3333, {7, 7, 7, 7, 7, 7, 7, 7}};
const ka::TypeInfo kOtherTypes[] = {
    {ka::TypeKind::CoClass, "Gadget", kOtherClsid, ka::typeflag::Control, {}, {}, {}},
};
const ka::TypeLibrary kOtherLib{"GadgetLib", kOtherLibid, 1, 0, kOtherTypes};
const ka::ClassDescription kOtherClasses[] = {
    {"Gadget", kOtherClsid, "WidgetLib.Widget", "Apartment", true, 0, 0}};
const ka::ServerInfo kOtherServer{&kOtherLib, kOtherClasses, {}, nullptr};

TEST(Registry, UnregistrationRemovesOnlyRecordsThatNameTheLibrary) {
  const fs::path& home = korva::testing::isolate();
  const fs::path data = home / "data";
  const fs::path folder = korva::testing::make_temp_folder("libs");
  std::ofstream(folder / "libWidget.so") << "a library";
  fs::create_symlink(folder / "libWidget.so", folder / "link.so");
  const fs::path a = "/opt/a/libWidget.so", b = "/opt/b/libWidget.so";
  struct Registration {
    const ka::ServerInfo* server;
    fs::path library;
  };
  struct Case {
    const char* what;
    std::vector<Registration> registered;  // in this order
    fs::path unregistered;
    std::optional<ka::Guid> clsid_left;  // what the ProgID creates afterwards
    fs::path library_left;
    std::size_t notes;
  };
  const Case cases[] = {
      {"a copy registered since keeps every record", {{&kServer, a}, {&kServer, b}}, a, kClsid, b, 3},
      {"the copy registered last is removed whole", {{&kServer, a}, {&kServer, b}}, b, std::nullopt, {}, 0},
      {"the same file by another path", {{&kServer, folder / "libWidget.so"}}, folder / "link.so", std::nullopt, {}, 0},
      {"a ProgID another class took stays", {{&kServer, a}, {&kOtherServer, b}}, a, kOtherClsid, b, 1},
      {"nothing registered: nothing to do", {}, a, std::nullopt, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data / "korvalab");
    for (const Registration& r : c.registered) ka::register_server(*r.server, r.library);
    ka::unregister_server(kServer, c.unregistered);
    const auto rec = ka::find_class("WidgetLib.Widget");
    ASSERT_EQ(rec.has_value(), c.clsid_left.has_value());
    if (rec) {
      EXPECT_EQ(rec->clsid, *c.clsid_left);
      EXPECT_EQ(rec->library, c.library_left);
    }
    EXPECT_EQ(ka::last_unregistration().left.size(), c.notes);
    for (const std::string& note : ka::last_unregistration().left) {
      EXPECT_NE(note.find(c.library_left.string()), std::string::npos) << note;
    }
    EXPECT_EQ(fs::exists(data / "korvalab"), !c.library_left.empty()) << "records left over";
  }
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

// Records written by hand or on another system still read, and each thing that
// can be wrong in them is said with the record file it is wrong in.
TEST(Registry, RecordsReadLenientlyAndReportPrecisely) {
  korva::testing::isolate();
  const fs::path root = ka::registry_root();
  const fs::path prog = root / "ProgID" / "WidgetLib.Widget.progid";
  const fs::path cls = root / "CLSID" / (ka::to_string(kClsid) + ".class");
  struct Case {
    const char* what;
    std::string progid_record;  // "" : none
    std::string class_record;   // "" : none
    const char* says;           // nullptr: found, naming /opt/widgets/libWidget.so
    fs::path file;              // the record the message names
  };
  const std::string clsid = ka::to_string(kClsid);
  const Case cases[] = {
      {"CR LF line ends and blanks around values", "CLSID=" + clsid + " \r\n",
       "InprocServer = /opt/widgets/libWidget.so\t\r\nProgID=WidgetLib.Widget\r\n", nullptr, {}},
      {"no ProgID record", "", "", "it is not registered", {}},
      {"a ProgID record with no CLSID", "Name=Widget\n", "", "has no CLSID line", prog},
      {"a ProgID record whose CLSID is no class id", "CLSID=widget\n", "", "names no class", prog},
      {"a CLSID with no class record", "CLSID=" + clsid + "\n", "", "which has no class record", prog},
      {"a class record with no library", "CLSID=" + clsid + "\n", "ProgID=WidgetLib.Widget\n", "names no library",
       cls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    fs::create_directories(prog.parent_path());
    fs::create_directories(cls.parent_path());
    if (!c.progid_record.empty()) std::ofstream(prog, std::ios::binary) << c.progid_record;
    if (!c.class_record.empty()) std::ofstream(cls, std::ios::binary) << c.class_record;
    if (c.says == nullptr) {
      const ka::ClassRecord rec = ka::class_for_progid("WidgetLib.Widget");
      EXPECT_EQ(rec.library, "/opt/widgets/libWidget.so");
      EXPECT_EQ(rec.progid, "WidgetLib.Widget");
      EXPECT_EQ(rec.record_file, cls);
      continue;
    }
    try {
      ka::create_control("WidgetLib.Widget");
      FAIL() << "created";
    } catch (const ka::RuntimeError& e) {
      EXPECT_EQ(e.number(), ka::err::CantCreateObject);
      EXPECT_NE(e.description().find(c.says), std::string::npos) << e.description();
      EXPECT_NE(e.description().find(c.file.string()), std::string::npos) << e.description();
    }
  }
}

// A record that is no short regular file (another program's pipe, a link, a
// flood) is named as the error at once: creating the control neither waits on
// it nor follows it. A CLSID that is no class id is quoted printable.
TEST(Registry, ARecordIsReadOnlyFromAShortRegularFile) {
  korva::testing::isolate();
  const fs::path root = ka::registry_root();
  const fs::path prog = root / "ProgID" / "WidgetLib.Widget.progid";
  const fs::path elsewhere = root / "elsewhere.progid";
  struct Case {
    const char* what;
    void (*make)(const fs::path& prog, const fs::path& elsewhere);
    int number;
    std::string says;
  };
  const Case cases[] = {
      {"a named pipe", [](const fs::path& p, const fs::path&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       ka::err::PathFileAccessError, "the registry record " + prog.string() + " is a named pipe, not a file"},
      {"a symbolic link",
       [](const fs::path& p, const fs::path& e) {
         std::ofstream(e) << "CLSID=" << ka::to_string(kClsid) << "\n";
         fs::create_symlink(e, p);
       },
       ka::err::PathFileAccessError, "the registry record " + prog.string() + " is a symbolic link"},
      {"longer than a record could be",
       [](const fs::path& p, const fs::path&) { std::ofstream(p) << "#" << std::string(70000, ' ') << "\n"; },
       ka::err::PathFileAccessError, "the registry record " + prog.string() + " is too long"},
      {"escape bytes for a class id",
       [](const fs::path& p, const fs::path&) { std::ofstream(p) << "CLSID=\x1b[2J\n"; },
       ka::err::CantCreateObject, "names no class ('\\x1B[2J' is not a class id)"},
  };
  alarm(60);  // a record that holds the reader up ends the test here
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    fs::create_directories(prog.parent_path());
    c.make(prog, elsewhere);
    try {
      ka::create_control("WidgetLib.Widget");
      FAIL() << "created";
    } catch (const ka::RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number) << e.description();
      EXPECT_NE(e.description().find(c.says), std::string::npos) << e.description();
    }
  }
  alarm(0);
}

// The machine's records serve every user; a user's own come first, and a
// launcher's records come before both. Only the user's own are ever written.
TEST(Registry, MachineAndLauncherRecordsInTheirOrder) {
  const fs::path& home = korva::testing::isolate();
  const fs::path machine = home / "machine";
  const fs::path launcher = home / "launcher";
  setenv("XDG_DATA_DIRS", ("relative/share:" + (home / "empty").string() + ":" + machine.string()).c_str(), 1);
  ka::write_records(kServer, "/usr/lib/widgets/libWidget.so", machine / "korvalab", "machine");
  EXPECT_EQ(ka::find_class("WidgetLib.Widget")->library, "/usr/lib/widgets/libWidget.so");

  ka::register_server(kServer, "/home/me/libWidget.so");
  EXPECT_EQ(ka::find_class("WidgetLib.Widget")->library, "/home/me/libWidget.so");

  ka::write_records(kServer, "/tree/libWidget.so", launcher, "launcher");
  setenv(ka::kLauncherRecordsVariable, launcher.c_str(), 1);
  EXPECT_EQ(ka::find_class("WidgetLib.Widget")->library, "/tree/libWidget.so");
  const std::vector<fs::path> roots = ka::registry_search_roots();
  const std::vector<fs::path> expected = {launcher, home / "data" / "korvalab", home / "empty" / "korvalab",
                                          machine / "korvalab"};
  EXPECT_EQ(roots, expected) << "a relative XDG_DATA_DIRS entry would name the current folder";

  ka::unregister_server(kServer, "/home/me/libWidget.so");
  EXPECT_TRUE(fs::exists(machine / "korvalab" / "ProgID" / "WidgetLib.Widget.progid"));
  EXPECT_TRUE(fs::exists(launcher / "ProgID" / "WidgetLib.Widget.progid"));
  unsetenv(ka::kLauncherRecordsVariable);
  EXPECT_EQ(ka::find_class("WidgetLib.Widget")->library, "/usr/lib/widgets/libWidget.so");
}

TEST(Registry, RecordsNameAbsolutePaths) {
  korva::testing::isolate();
  EXPECT_THROW(ka::register_server(kServer, "libWidget.so"), ka::RuntimeError);
  EXPECT_FALSE(ka::find_class("WidgetLib.Widget"));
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
