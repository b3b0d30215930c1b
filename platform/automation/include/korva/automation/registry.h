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

// The user's own records, where registration writes.
std::filesystem::path registry_root();

// The environment variable a launcher sets for the programs it starts: the
// absolute path of its own tree's records, read before the user's, so that those
// programs use the control of the launcher's tree whatever the user registered.
inline constexpr const char* kLauncherRecordsVariable = "KORVALAB_RECORDS";

// Where records are looked up, first to last: the launcher's records (when
// set), the user's own, then the machine's: korvalab/ in each folder of
// XDG_DATA_DIRS and the package's own data folder. Only the user's are written.
std::vector<std::filesystem::path> registry_search_roots();

struct ClassRecord {
  Guid clsid;
  std::string name;
  std::string progid;
  std::filesystem::path library;  // the in-process server
  std::filesystem::path record_file;  // the class record it was read from
  std::string threading_model;
  bool control = false;
  std::uint32_t misc_status = 0;
  int toolbox_bitmap = 0;
  Guid type_library;
  std::string type_library_version;
};

std::optional<ClassRecord> find_class(const Guid& clsid);
std::optional<ClassRecord> find_class(std::string_view progid);

// The class a ProgID names, for creating it. Raises RuntimeError 429 with what is
// wrong and the record file it is wrong in: no ProgID record, one with no or a
// malformed CLSID, a CLSID with no class record, a class record with no library.
ClassRecord class_for_progid(std::string_view progid);

// Called by a library's DllRegisterServer / DllUnregisterServer with its own
// description and the path it was loaded from. Raise RuntimeError on failure
// (75 Path/File access error, naming the file).
void register_server(const ServerInfo& info, const std::filesystem::path& library);
void unregister_server(const ServerInfo& info, const std::filesystem::path& library);

// Writes the records of `info` naming `library` into the records folder `root`
// (what register_server does for the user's own): how a package makes the
// machine's read-only records at build time.
void write_records(const ServerInfo& info, const std::filesystem::path& library, const std::filesystem::path& root,
                   std::string_view comment);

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
