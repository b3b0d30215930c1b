// Registration round trip of the real control library in a private registry.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "korva/automation/create.h"
#include "korva/automation/registry.h"
#include "korva/automation/runtime_error.h"
#include "korva/control/korva_members.h"
#include "korva/testing/control_fixture.h"
#include "korva/testing/environment.h"

namespace ka = korva::automation;
namespace kc = korva::control;
namespace fs = std::filesystem;

namespace {

std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.insert(e.path().string());
  return out;
}

TEST(Registration, RegisterCreateUnregister) {
  const fs::path data = korva::testing::isolate() / "data";
  fs::create_directories(data / "korvalab" / "ProgID");
  std::ofstream(data / "korvalab" / "ProgID" / "Other.Thing.progid") << "CLSID={00000000-0000-0000-0000-000000000001}\n";
  const auto before = tree(data);

  ka::register_library(korva::testing::control_library());
  const auto rec = ka::find_class(kc::kProgId);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->library, fs::absolute(korva::testing::control_library()).lexically_normal());
  EXPECT_EQ(rec->name, "Korva");
  EXPECT_EQ(rec->threading_model, "Apartment");
  EXPECT_TRUE(rec->control);
  EXPECT_EQ(rec->misc_status, 148881u);
  EXPECT_EQ(rec->toolbox_bitmap, 30000);
  EXPECT_EQ(rec->type_library_version, "1.0");
  {
    auto korva = ka::create_control(kc::kProgId);
    EXPECT_EQ(korva.server_info().type_library->guid, rec->type_library);
    EXPECT_EQ(korva->get(kc::dispid::ParallelPortAddress), ka::Variant("&H0"));
  }

  ka::register_library(korva::testing::control_library(), /*unregister=*/true);
  EXPECT_EQ(tree(data), before);
  try {
    ka::create_control(kc::kProgId);
    FAIL() << "created after unregistration";
  } catch (const ka::RuntimeError& e) {
    EXPECT_EQ(e.number(), ka::err::CantCreateObject);
    EXPECT_NE(e.description().find("korva-regsvr"), std::string::npos) << e.description();
  }
}

TEST(Registration, EntryPoints) {
  korva::testing::isolate();
  korva::testing::register_control();
  void* lib = dlopen(korva::testing::control_library().c_str(), RTLD_NOW);
  ASSERT_NE(lib, nullptr);
  auto* get_class_object = reinterpret_cast<DllGetClassObjectFn*>(dlsym(lib, "DllGetClassObject"));
  auto* can_unload = reinterpret_cast<DllCanUnloadNowFn*>(dlsym(lib, "DllCanUnloadNow"));
  ASSERT_NE(get_class_object, nullptr);
  ASSERT_NE(can_unload, nullptr);

  const auto rec = ka::find_class(kc::kProgId);
  ASSERT_TRUE(rec);
  void* object = reinterpret_cast<void*>(1);
  const ka::Guid other{0x12345678, 1, 2, {}};
  EXPECT_EQ(get_class_object(&other, &ka::kClassObjectIid, &object), ka::hr::ClassNotAvailable);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(get_class_object(&rec->clsid, &other, &object), ka::hr::NoInterface);
  ASSERT_EQ(get_class_object(&rec->clsid, &ka::kClassObjectIid, &object), ka::hr::Ok);

  EXPECT_EQ(can_unload(), ka::hr::Ok);
  {
    auto korva = ka::create_control(kc::kProgId);
    auto second = static_cast<ka::ClassObject*>(object)->create_instance();
    EXPECT_EQ(can_unload(), ka::hr::False);
  }
  EXPECT_EQ(can_unload(), ka::hr::Ok);
}

TEST(Registration, UnwritableRegistryFailsWithTheFolderNamed) {
  const fs::path data = korva::testing::isolate() / "data";
  std::ofstream(data / "korvalab") << "a file where the registry folder belongs";
  try {
    ka::register_library(korva::testing::control_library());
    FAIL() << "registered into a file";
  } catch (const ka::RuntimeError& e) {
    EXPECT_NE(e.description().find("DllRegisterServer"), std::string::npos) << e.description();
    EXPECT_NE(e.description().find((data / "korvalab").string()), std::string::npos) << e.description();
  }
}

// A class whose record names an untrusted or relative library is not created,
// and the message says which library, why, and which record named it.
TEST(LibraryTrust, ControlFromAnUntrustedLibraryIsNotCreated) {
  korva::testing::isolate();
  const fs::path open = korva::testing::make_temp_folder("open");
  chmod(open.c_str(), 0777);
  fs::copy_file(korva::testing::control_library(), open / "libKorvalab.so");
  for (const fs::path& library : {open / "libKorvalab.so", fs::path("libKorvalab.so")}) {
    SCOPED_TRACE(library.string());
    const ka::ServerInfo& info = ka::load_server_info(korva::testing::control_library());
    ka::write_records(info, korva::testing::control_library(), ka::registry_root(), "test");
    // Point the class record at the library of this case, as a hand-edited record would.
    const auto rec = ka::find_class(info.classes[0].progid);
    ASSERT_TRUE(rec);
    std::ifstream in(rec->record_file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string old = "InprocServer=" + korva::testing::control_library().string();
    text.replace(text.find(old), old.size(), "InprocServer=" + library.string());
    std::ofstream(rec->record_file) << text;
    try {
      ka::create_control(info.classes[0].progid);
      FAIL() << "created";
    } catch (const ka::RuntimeError& e) {
      EXPECT_EQ(e.number(), ka::err::CantCreateObject);
      EXPECT_NE(e.description().find("refused to load " + library.string()), std::string::npos) << e.description();
      EXPECT_NE(e.description().find(rec->record_file.string()), std::string::npos) << e.description();
    }
  }
}

TEST(LibraryTrust, UntrustedLibraryIsNotRegistered) {
  korva::testing::isolate();
  const fs::path open = korva::testing::make_temp_folder("open");
  chmod(open.c_str(), 0777);
  fs::copy_file(korva::testing::control_library(), open / "libKorvalab.so");
  try {
    ka::register_library(open / "libKorvalab.so");
    FAIL() << "registered";
  } catch (const ka::RuntimeError& e) {
    EXPECT_EQ(e.number(), ka::err::PermissionDenied);
    EXPECT_NE(e.description().find("may be written by any user"), std::string::npos) << e.description();
  }
  EXPECT_FALSE(fs::exists(ka::registry_root())) << "nothing is written";
}

}  // namespace
