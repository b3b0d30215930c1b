// The per-user registry of control classes: text files under
// $XDG_DATA_HOME/korvalab/ (~/.local/share/korvalab/ when XDG_DATA_HOME is unset).
//
//   korvalab/CLSID/{clsid}.class       the class record (key=value lines)
//   korvalab/ProgID/<progid>.progid    CLSID={clsid}
//   korvalab/TypeLib/{libid}-<major>.<minor>.typelib
//   korvalab/Interface/{iid}.interface one per interface of the type library
//
// A registration writes these files and nothing else; an unregistration removes
// them again (and the folders it leaves empty), but only those that still name
// the library being unregistered: after another copy of the control has been
// registered, the records are that copy's and stay.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korva/automation/guid.h"
#include "korva/automation/server.h"

namespace korva::automation {

std::filesystem::path registry_root();

struct ClassRecord {
  Guid clsid;
  std::string name;
  std::string progid;
  std::filesystem::path library;  // the in-process server
  std::string threading_model;
  bool control = false;
  std::uint32_t misc_status = 0;
  int toolbox_bitmap = 0;
  Guid type_library;
  std::string type_library_version;
};

std::optional<ClassRecord> find_class(const Guid& clsid);
std::optional<ClassRecord> find_class(std::string_view progid);

// Called by a library's DllRegisterServer / DllUnregisterServer with its own
// description and the path it was loaded from. Raise RuntimeError on failure
// (75 Path/File access error, naming the file).
void register_server(const ServerInfo& info, const std::filesystem::path& library);
void unregister_server(const ServerInfo& info, const std::filesystem::path& library);

// What the last unregister_server on this thread did: how many records it
// removed, and one sentence for each record it left because that record names
// another library (or another class or type library) than the one unregistered.
struct UnregisterOutcome {
  int removed = 0;
  std::vector<std::string> left;
};
const UnregisterOutcome& last_unregistration();
void clear_last_unregistration();

// What korva-regsvr does: loads `library`, calls its DllRegisterServer (or
// DllUnregisterServer) and raises RuntimeError with a clear text when it cannot
// be loaded, lacks the entry point or reports a failure. After an
// unregistration, last_unregistration() tells what it did.
void register_library(const std::filesystem::path& library, bool unregister = false);

// The text of the last failure of register_server / unregister_server on this
// thread (for a caller that only sees the entry point's HResult).
const std::string& last_registration_error();
void set_last_registration_error(std::string text);

}  // namespace korva::automation
