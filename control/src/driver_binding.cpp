#include "driver_binding.h"

#include <dlfcn.h>

#include <string>
#include <string_view>

#include "korva/automation/library_search.h"
#include "korva/automation/runtime_error.h"

namespace korva::control {

namespace ka = korva::automation;

namespace {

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

void* bind(const char* name) {
  void* library = load_library();
  dlerror();
  void* address = dlsym(library, name);
  if (address == nullptr) {
    throw ka::RuntimeError(ka::err::EntryPointNotFound,
                           std::string(ka::standard_description(ka::err::EntryPointNotFound)) + " " + name +
                               " in " + kDriverLibrary,
                           "Korvalab");
  }
  return address;
}

}  // namespace korva::control
