#include "korva/driver_binding.h"

#include <dlfcn.h>

#include <cerrno>

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "korva/automation/library_search.h"
#include "korva/automation/library_trust.h"
#include "korva/automation/runtime_error.h"
#include "korva/buslock/scoped_operation.h"

namespace korva::binding {

namespace ka = korva::automation;

namespace {

// Loaded once, never unloaded. Set under g_loading, read without it once set.
std::atomic<void*> g_library{nullptr};
std::mutex g_loading;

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
void* load_library_once() {
  const auto self = ka::loaded_file_of(reinterpret_cast<const void*>(&load_library_once));
  const auto path = self.empty() ? std::filesystem::path() : ka::find_needed_library(self, kDriverLibrary);
  if (path.empty()) {
    // Not on this library's own search folders: the system's, where only root installs.
    void* library = dlopen(kDriverLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw_not_found(dlerror());
    return library;
  }
  std::string error;
  void* library = ka::load_trusted_library(path, error);
  if (library == nullptr && error.rfind("refused to load ", 0) == 0) {
    throw ka::RuntimeError(ka::err::PermissionDenied,
                           std::string(ka::standard_description(ka::err::PermissionDenied)) + ": " + error +
                               " (the bus driver of libKorvalab.so)",
                           "Korvalab");
  }
  if (library == nullptr) throw_not_found(error);
  return library;
}

// The driver, loaded by one thread while the others that need it wait; a
// failure keeps nothing, and the next call tries again.
void* load_library() {
  if (void* library = g_library.load(std::memory_order_acquire)) return library;
  const std::lock_guard<std::mutex> loading(g_loading);
  if (void* library = g_library.load(std::memory_order_relaxed)) return library;
  void* library = load_library_once();
  g_library.store(library, std::memory_order_release);
  return library;
}

// The bus's operation bounds, looked up once the driver is loaded (a failure
// to load it is not kept: the next call tries again); none where the driver
// has no bus service beneath it.
const korva::buslock::Bounds& bounds() {
  static const korva::buslock::Bounds found = korva::buslock::bounds_of(load_library());
  return found;
}

}  // namespace

Operation::Operation() {
  if (const auto& b = bounds(); b.begin != nullptr) b.begin();
}

Operation::~Operation() {
  if (const auto& b = bounds(); b.end != nullptr) b.end();
}

long long bus_taken_ns() {
  const auto& b = bounds();
  return b.taken != nullptr ? b.taken() : 0;
}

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

}  // namespace korva::binding
