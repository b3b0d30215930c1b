#include "driver_binding.h"

#include <dlfcn.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <string_view>

#include "korva/automation/library_search.h"
#include "korva/automation/library_trust.h"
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

// The bus driver is found as the loader would find it for this library (the
// copy installed beside it through its RUNPATH, or one a launcher put first on
// LD_LIBRARY_PATH), worked out from this library's own file: it may have been
// loaded through a descriptor, whose folder says nothing. The driver, and the
// port service it needs, are checked as the control was and loaded through the
// descriptors that were checked.
void* load_library() {
  if (g_library != nullptr) return g_library;
  const auto self = ka::loaded_file_of(reinterpret_cast<const void*>(&load_library));
  const auto path = self.empty() ? std::filesystem::path() : ka::find_needed_library(self, kDriverLibrary);
  if (path.empty()) {
    // Not on this library's own search folders: the system's, where only root installs.
    g_library = dlopen(kDriverLibrary, RTLD_NOW | RTLD_LOCAL);
    if (g_library == nullptr) throw_not_found(dlerror());
    return g_library;
  }
  std::string error;
  g_library = ka::load_trusted_library(path, error);
  if (g_library == nullptr && error.rfind("refused to load ", 0) == 0) {
    throw ka::RuntimeError(ka::err::PermissionDenied,
                           std::string(ka::standard_description(ka::err::PermissionDenied)) + ": " + error +
                               " (the bus driver of libKorvalab.so)",
                           "Korvalab");
  }
  if (g_library == nullptr) throw_not_found(error);
  return g_library;
}

// The bus's operation bounds, looked up once the driver is loaded; null where
// the driver has no bus service beneath it.
struct Bounds {
  korva_bus_bound_fn begin = nullptr;
  korva_bus_bound_fn end = nullptr;
};

const Bounds& bounds() {
  static bool looked_up = false;
  static Bounds found;
  if (looked_up) return found;
  void* library = load_library();
  // dlsym on the driver's handle searches the driver and then the libraries
  // it depends on: whichever bus service serves it.
  found.begin = reinterpret_cast<korva_bus_bound_fn>(dlsym(library, "korva_bus_begin"));
  found.end = reinterpret_cast<korva_bus_bound_fn>(dlsym(library, "korva_bus_end"));
  if (found.begin == nullptr || found.end == nullptr) found = Bounds{};
  looked_up = true;
  return found;
}

}  // namespace

namespace driver {

Operation::Operation() {
  if (const Bounds& b = bounds(); b.begin != nullptr) b.begin();
}

Operation::~Operation() {
  if (const Bounds& b = bounds(); b.end != nullptr) b.end();
}

}  // namespace driver

void raise_driver_error(const std::system_error& error) {
  const int code = error.code().category() == std::generic_category() ? error.code().value() : 0;
  switch (code) {
    case ENODEV:
    case ESHUTDOWN:
    case EIO:
    case ETIMEDOUT:
    case EAGAIN:
    case EBUSY:
    case EPROTO:
    case EOPNOTSUPP:
      throw ka::RuntimeError(ka::err::DeviceUnavailable,
                             std::string(ka::standard_description(ka::err::DeviceUnavailable)) + ": " + error.what(),
                             "Korvalab");
    default:
      throw;
  }
}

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
