// The entry points of the control library (C linkage, looked up by name).
#include <dlfcn.h>

#include <exception>
#include <stdexcept>
#include <filesystem>

#include "identity.h"
#include "korva.h"
#include "korva/automation/library_search.h"
#include "korva/automation/registry.h"

namespace ka = korva::automation;
using korva::control::Korva;

namespace {

class KorvaClassObject final : public ka::ClassObject {
 public:
  std::unique_ptr<ka::Control> create_instance() override { return std::make_unique<Korva>(); }
};
KorvaClassObject g_class_object;

// The path this library was loaded from, as the registry records it.
std::filesystem::path own_path() {
  // The mapped file, not dladdr()'s name: a library loaded through a descriptor
  // is known to the loader by the descriptor's name.
  const auto path = ka::loaded_file_of(reinterpret_cast<const void*>(&korva::control::server_info));
  if (path.empty()) throw std::runtime_error("cannot tell where libKorvalab.so was loaded from");
  return path;
}

template <class F>
ka::HResult reporting_failures(F&& f) {
  try {
    f();
    return ka::hr::Ok;
  } catch (const std::exception& e) {
    ka::set_last_registration_error(e.what());
    return ka::hr::SelfRegClass;
  }
}

}  // namespace

extern "C" {

ka::HResult DllGetClassObject(const ka::Guid* clsid, const ka::Guid* iid, void** object) {
  if (object == nullptr || clsid == nullptr || iid == nullptr) return ka::hr::InvalidArg;
  *object = nullptr;
  if (*clsid != korva::control::kClsid_Korva) return ka::hr::ClassNotAvailable;
  if (*iid != ka::kClassObjectIid) return ka::hr::NoInterface;
  *object = static_cast<ka::ClassObject*>(&g_class_object);
  return ka::hr::Ok;
}

ka::HResult DllCanUnloadNow() { return Korva::live_instances() == 0 ? ka::hr::Ok : ka::hr::False; }

ka::HResult DllRegisterServer() {
  return reporting_failures([] { ka::register_server(korva::control::server_info(), own_path()); });
}

// Removes only the records that name this file: another copy's registration stays.
ka::HResult DllUnregisterServer() {
  return reporting_failures([] { ka::unregister_server(korva::control::server_info(), own_path()); });
}

const ka::ServerInfo* DllGetServerInfo() { return &korva::control::server_info(); }

}  // extern "C"
