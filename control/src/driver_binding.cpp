#include "driver_binding.h"

#include <dlfcn.h>

#include <string>
#include <string_view>

#include "korva/automation/library_search.h"
#include "korva/automation/runtime_error.h"

namespace korva::control {

namespace ka = korva::automation;

namespace {

// The binding table: every export by name, with its address once bound.
struct Binding {
  const char* name;
  void* address;
};
Binding g_table[kDriverFunctionCount] = {
    {"KORVA_Version", nullptr}, {"AD_Last", nullptr},      {"AD_Next", nullptr},
    {"AD_Read", nullptr},       {"DA_Next", nullptr},      {"DA_Write", nullptr},
    {"KORVA_Read", nullptr},    {"KORVA_Write", nullptr},  {"KORVA_Check", nullptr},
    {"SLAVE_ACK", nullptr},     {"I2C_Stop", nullptr},     {"I2C_Start", nullptr},
    {"I2C_WriteByte", nullptr}, {"I2C_ReadByte", nullptr}, {"I2C_MACK", nullptr},
    {"I2C_ACK", nullptr},       {"Inp32", nullptr},        {"Out32", nullptr},
};

void* g_library = nullptr;  // loaded once, never unloaded

[[noreturn]] void throw_not_found(std::string reason) {
  const std::string prefix = std::string(kDriverLibrary) + ": ";
  if (reason.rfind(prefix, 0) == 0) reason.erase(0, prefix.size());
  throw ka::RuntimeError(ka::err::FileNotFound,
                         "File not found: " + std::string(kDriverLibrary) + " (" + reason +
                             "); the bus driver belongs in the folder of libKorvalab.so",
                         "Korvalab");
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer intercepts dlopen, and the loader then searches the paths of
// the sanitizer's runtime instead of this library's. Search this library's own
// list (LD_LIBRARY_PATH, its RUNPATH with $ORIGIN expanded, the system folders).
void* open_from_own_search_path() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&open_from_own_search_path), &info) == 0) return nullptr;
  void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (self == nullptr) return nullptr;
  const auto path = ka::find_on_search_path(self, kDriverLibrary);
  dlclose(self);
  return path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
#endif

void* load_library() {
  if (g_library != nullptr) return g_library;
  // dlopen searches the RUNPATH of this library: the copy of the driver installed
  // beside it is the one found.
  g_library = dlopen(kDriverLibrary, RTLD_NOW | RTLD_LOCAL);
#if defined(__SANITIZE_ADDRESS__)
  if (g_library == nullptr) {
    const std::string first_reason = dlerror();
    g_library = open_from_own_search_path();
    if (g_library == nullptr) throw_not_found(first_reason);
  }
#endif
  if (g_library == nullptr) throw_not_found(dlerror());
  return g_library;
}

}  // namespace

void* bind(DriverFunction f) {
  Binding& b = g_table[static_cast<int>(f)];
  if (b.address != nullptr) return b.address;
  void* library = load_library();
  dlerror();
  void* address = dlsym(library, b.name);
  if (address == nullptr) {
    throw ka::RuntimeError(ka::err::EntryPointNotFound,
                           std::string(ka::standard_description(ka::err::EntryPointNotFound)) + " " +
                               b.name + " in " + kDriverLibrary,
                           "Korvalab");
  }
  b.address = address;
  return address;
}

}  // namespace korva::control
