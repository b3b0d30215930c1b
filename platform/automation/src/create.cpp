#include "korva/automation/create.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "korva/automation/library_trust.h"
#include "korva/automation/registry.h"
#include "korva/automation/runtime_error.h"
#include "korva/automation/small_file.h"

namespace korva::automation {

namespace fs = std::filesystem;

// A control library loaded into this process. Libraries stay loaded until the
// process ends: a control's code may still be referenced from the container
// (its type information, its pictures) after its last instance is gone.
struct LoadedServer {
  fs::path path;
  void* handle = nullptr;
  DllGetClassObjectFn* get_class_object = nullptr;
  const ServerInfo* info = nullptr;
};

namespace {

std::string cannot_create(std::string_view progid) {
  return std::string(standard_description(err::CantCreateObject)) + " '" + std::string(progid) + "'";
}

// Loads `library` once per process; nullptr and `error` filled when it cannot.
std::shared_ptr<const LoadedServer> load_server(const fs::path& library, std::string& error) {
  static std::mutex mutex;
  static std::map<fs::path, std::shared_ptr<const LoadedServer>> loaded;
  std::error_code ec;
  if (!library.is_absolute()) {
    error = library_trust_problem(library);
    return nullptr;
  }
  fs::path path = fs::weakly_canonical(library, ec);
  if (ec) path = library;
  const std::lock_guard lock(mutex);
  if (auto it = loaded.find(path); it != loaded.end()) return it->second;
  if (!fs::exists(path, ec)) {
    error = path.string() + " does not exist";
    return nullptr;
  }
  void* handle = load_trusted_library(path, error);
  if (handle == nullptr) return nullptr;
  auto server = std::make_shared<LoadedServer>();
  server->path = path;
  server->handle = handle;
  server->get_class_object = reinterpret_cast<DllGetClassObjectFn*>(dlsym(handle, "DllGetClassObject"));
  if (auto* info = reinterpret_cast<DllGetServerInfoFn*>(dlsym(handle, "DllGetServerInfo")))
    server->info = info();
  if (server->get_class_object == nullptr || server->info == nullptr) {
    error = path.string() + " is not a control library (it exports no DllGetClassObject or DllGetServerInfo)";
    // Loaded all the same; dlclose of a library we know nothing about is not worth the risk.
    return nullptr;
  }
  loaded.emplace(path, server);
  return server;
}

}  // namespace

ControlHandle::ControlHandle(std::shared_ptr<const LoadedServer> server, std::unique_ptr<Control> control)
    : server_(std::move(server)), control_(std::move(control)) {}

ControlHandle& ControlHandle::operator=(ControlHandle&& other) noexcept {
  control_.reset();
  server_ = std::move(other.server_);
  control_ = std::move(other.control_);
  return *this;
}

ControlHandle::~ControlHandle() { control_.reset(); }

const ServerInfo& ControlHandle::server_info() const { return *server_->info; }

ControlHandle create_control(std::string_view progid, ControlSite* site) {
  const ClassRecord record = class_for_progid(progid);
  std::string error;
  auto server = load_server(record.library, error);
  if (!server) {
    throw RuntimeError(err::CantCreateObject,
                       cannot_create(progid) + ": cannot load " + printable(record.library.string()) +
                           ", named by " + record.record_file.string() + " (" + printable(error) +
                           "). Register the control library again with korva-regsvr",
                       std::string(progid));
  }
  void* object = nullptr;
  const HResult hr = server->get_class_object(&record.clsid, &kClassObjectIid, &object);
  if (hr != hr::Ok || object == nullptr) {
    throw RuntimeError(err::CantCreateObject,
                       cannot_create(progid) + ": " + printable(record.library.string()) +
                           " has no class object for " + to_string(record.clsid),
                       std::string(progid));
  }
  std::unique_ptr<Control> control = static_cast<ClassObject*>(object)->create_instance();
  if (site != nullptr) control->set_site(site);
  return ControlHandle(std::move(server), std::move(control));
}

const ServerInfo& load_server_info(const fs::path& library) {
  std::string error;
  auto server = load_server(library, error);
  if (!server)
    throw RuntimeError(err::FileNotFound, "File not found: " + library.string() + " (" + error + ")",
                       library.string());
  return *server->info;
}

void register_library(const fs::path& library, bool unregister) {
  std::error_code ec;
  const fs::path path = fs::absolute(library, ec);
  if (!fs::exists(path, ec))
    throw RuntimeError(err::FileNotFound, "File not found: " + path.string(), path.string());
  // A registered library is loaded by every program the user starts: one that
  // another user could have made or could replace is not registered at all.
  std::string error;
  void* handle = load_trusted_library(path, error);
  if (handle == nullptr) {
    if (error.rfind("refused to load ", 0) == 0)
      throw RuntimeError(err::PermissionDenied,
                         std::string(standard_description(err::PermissionDenied)) + ": " + error, path.string());
    throw RuntimeError(err::FileNotFound, "Cannot load " + error, path.string());
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto* fn = reinterpret_cast<DllRegisterServerFn*>(dlsym(handle, entry));
  if (fn == nullptr)
    throw RuntimeError(err::EntryPointNotFound,
                       std::string(standard_description(err::EntryPointNotFound)) + " " + entry + " in " +
                           path.string() + ": it is not a self-registering control library",
                       path.string());
  set_last_registration_error({});
  clear_last_unregistration();
  const HResult hr = fn();
  if (hr != hr::Ok) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    std::string text = std::string(entry) + " of " + path.string() + " failed with " + code;
    if (!last_registration_error().empty()) text += ": " + last_registration_error();
    throw RuntimeError(err::PathFileAccessError, text, path.string());
  }
}

}  // namespace korva::automation
