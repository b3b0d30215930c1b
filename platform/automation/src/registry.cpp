#include "korva/automation/registry.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "korva/automation/runtime_error.h"
#include "korva/automation/small_file.h"
#include "text_util.h"

namespace korva::automation {

namespace fs = std::filesystem;

namespace {

using Record = std::map<std::string, std::string>;

const char* const kFolders[] = {"CLSID", "ProgID", "TypeLib", "Interface"};

fs::path class_file(const Guid& clsid, const fs::path& root = registry_root()) {
  return root / "CLSID" / (to_string(clsid) + ".class");
}
fs::path progid_file(std::string_view progid, const fs::path& root = registry_root()) {
  return root / "ProgID" / (std::string(progid) + ".progid");
}
fs::path typelib_file(const TypeLibrary& lib, const fs::path& root = registry_root()) {
  return root / "TypeLib" /
         (to_string(lib.guid) + "-" + std::to_string(lib.major) + "." + std::to_string(lib.minor) +
          ".typelib");
}
fs::path interface_file(const Guid& iid, const fs::path& root = registry_root()) {
  return root / "Interface" / (to_string(iid) + ".interface");
}

[[noreturn]] void access_error(const fs::path& file, const std::string& what) {
  throw RuntimeError(err::PathFileAccessError,
                     std::string(standard_description(err::PathFileAccessError)) + ": " + what +
                         " " + file.string(),
                     "Registry");
}

// Writes a record as "key=value" lines, through a temporary file and a rename,
// so a reader never sees half a record.
void write_record(const fs::path& file, std::string_view comment, const Record& record) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) access_error(file.parent_path(), "cannot create folder (" + ec.message() + ")");
  const fs::path temp = file.string() + ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out) access_error(temp, std::string("cannot write (") + std::strerror(errno) + ")");
    out << "# " << comment << "\n";
    for (const auto& [k, v] : record) out << k << "=" << v << "\n";
    out.close();
    if (!out) access_error(temp, "cannot write");
  }
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    access_error(file, "cannot write");
  }
}

// Blanks, tabs and a carriage return around a key or a value are not part of it:
// a record edited by hand or copied from another system still reads.
std::string trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// A record is a short regular file, never followed through a link: one that is
// anything else is named as the error, not waited on.
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

std::optional<Record> read_record(const fs::path& file) {
  const SmallFile found = read_small_file(file, kMaxRecordBytes, SmallFileLinks::Refuse);
  if (found.trouble == SmallFile::Trouble::Missing) return std::nullopt;
  if (found.trouble != SmallFile::Trouble::None) {
    throw RuntimeError(err::PathFileAccessError,
                       std::string(standard_description(err::PathFileAccessError)) + ": the registry record " +
                           file.string() + " " + found.problem() +
                           "; remove it, then register the control library again with korva-regsvr",
                       "Registry");
  }
  std::istringstream in(found.text);
  Record r;
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    const auto eq = text.find('=');
    if (eq == std::string::npos) continue;
    r[trimmed(std::string_view(text).substr(0, eq))] = trimmed(std::string_view(text).substr(eq + 1));
  }
  return r;
}

std::string value_of(const Record& r, const std::string& key) {
  const auto it = r.find(key);
  return it == r.end() ? std::string() : it->second;
}

std::string version_text(const TypeLibrary& lib) {
  return std::to_string(lib.major) + "." + std::to_string(lib.minor);
}

void remove_file(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  if (ec) access_error(file, "cannot remove (" + ec.message() + ")");
}

// Whether a record's library path names `library`: the same path, or another
// path to the same file. A copy of the library elsewhere is another library.
bool names_library(const std::string& recorded, const fs::path& library) {
  if (recorded.empty()) return false;
  if (fs::path(recorded) == library) return true;
  std::error_code ec;
  return fs::equivalent(recorded, library, ec);
}

thread_local std::string g_last_error;
thread_local UnregisterOutcome g_last_unregistration;

}  // namespace

fs::path registry_root() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && *data == '/') return fs::path(data) / "korvalab";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : ".") / ".local" / "share" / "korvalab";
}

namespace {

[[noreturn]] void not_created(std::string_view progid, const std::string& why) {
  throw RuntimeError(err::CantCreateObject,
                     std::string(standard_description(err::CantCreateObject)) + " '" + std::string(progid) +
                         "': " + why,
                     std::string(progid));
}

std::string roots_text() {
  std::string text;
  for (const fs::path& root : registry_search_roots()) text += (text.empty() ? "" : ", ") + root.string();
  return text;
}

// The class record of `clsid` in the first folder of the search list that has
// one, with the file it came from.
std::optional<std::pair<Record, fs::path>> class_record_file(const Guid& clsid) {
  for (const fs::path& root : registry_search_roots()) {
    const fs::path file = class_file(clsid, root);
    if (auto r = read_record(file)) return std::pair{std::move(*r), file};
  }
  return std::nullopt;
}

// The ProgID record in the first folder of the search list that has one; ProgIDs
// are matched without regard to letter case.
std::optional<std::pair<Record, fs::path>> progid_record_file(std::string_view progid) {
  if (progid.empty() || progid.find('/') != std::string_view::npos) return std::nullopt;
  for (const fs::path& root : registry_search_roots()) {
    if (auto r = read_record(progid_file(progid, root))) return std::pair{std::move(*r), progid_file(progid, root)};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root / "ProgID", ec)) {
      const fs::path& p = entry.path();
      if (p.extension() == ".progid" && detail::equals_ignoring_case(p.stem().string(), progid)) {
        if (auto r = read_record(p)) return std::pair{std::move(*r), p};
      }
    }
  }
  return std::nullopt;
}

ClassRecord to_class(const Guid& clsid, const Record& r, const fs::path& file) {
  ClassRecord c;
  c.clsid = clsid;
  c.record_file = file;
  c.name = value_of(r, "Name");
  c.progid = value_of(r, "ProgID");
  c.library = value_of(r, "InprocServer");
  c.threading_model = value_of(r, "ThreadingModel");
  c.control = value_of(r, "Control") == "1";
  c.misc_status = static_cast<std::uint32_t>(std::strtoul(value_of(r, "MiscStatus").c_str(), nullptr, 10));
  const std::string toolbox = value_of(r, "ToolboxBitmap");
  const auto comma = toolbox.rfind(',');
  if (comma != std::string::npos) c.toolbox_bitmap = std::atoi(toolbox.c_str() + comma + 1);
  if (auto lib = parse_guid(value_of(r, "TypeLib"))) c.type_library = *lib;
  c.type_library_version = value_of(r, "Version");
  return c;
}

// Folders of the machine's records: each of XDG_DATA_DIRS (the desktop's default
// when unset), then the package's own data folder when this library is the
// installed copy, so that an installed control serves every user however their
// session sets XDG_DATA_DIRS.
std::vector<fs::path> machine_roots() {
  std::vector<fs::path> roots;
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    const fs::path dir = list.substr(start, end - start);
    if (dir.is_absolute()) roots.push_back(dir / "korvalab");  // a relative entry would name the current folder
    start = end + 1;
  }
#if defined(KORVA_INSTALLED_LIBDIR) && defined(KORVA_INSTALLED_RECORDS)
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&machine_roots), &info) != 0 && info.dli_fname != nullptr) {
    std::error_code ec;
    if (fs::weakly_canonical(fs::path(info.dli_fname).parent_path(), ec) == fs::path(KORVA_INSTALLED_LIBDIR))
      roots.emplace_back(KORVA_INSTALLED_RECORDS);
  }
#endif
  return roots;
}

}  // namespace

std::vector<fs::path> registry_search_roots() {
  std::vector<fs::path> roots;
  const auto add = [&roots](fs::path root) {
    root = root.lexically_normal();
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(std::move(root));
  };
  if (const char* own = std::getenv(kLauncherRecordsVariable); own != nullptr && *own == '/') add(own);
  add(registry_root());
  for (fs::path& root : machine_roots()) add(std::move(root));
  return roots;
}

std::optional<ClassRecord> find_class(const Guid& clsid) {
  auto found = class_record_file(clsid);
  if (!found) return std::nullopt;
  return to_class(clsid, found->first, found->second);
}

std::optional<ClassRecord> find_class(std::string_view progid) {
  const auto prog = progid_record_file(progid);
  if (!prog) return std::nullopt;
  const auto clsid = parse_guid(value_of(prog->first, "CLSID"));
  if (!clsid) return std::nullopt;
  return find_class(*clsid);
}

ClassRecord class_for_progid(std::string_view progid) {
  const auto prog = progid_record_file(progid);
  if (!prog) {
    not_created(progid, "it is not registered (no ProgID record in " + roots_text() +
                            "). Register its library with: korva-regsvr /path/to/libKorvalab.so");
  }
  const fs::path& prog_file = prog->second;
  const auto key = prog->first.find("CLSID");
  if (key == prog->first.end()) not_created(progid, "the ProgID record " + prog_file.string() + " has no CLSID line");
  const auto clsid = parse_guid(key->second);
  if (!clsid) {
    not_created(progid, "the ProgID record " + prog_file.string() + " names no class ('" + printable(key->second) +
                            "' is not a class id)");
  }
  const auto cls = class_record_file(*clsid);
  if (!cls) {
    not_created(progid, "the ProgID record " + prog_file.string() + " names class " + to_string(*clsid) +
                            ", which has no class record in " + roots_text() +
                            ". Register its library again with korva-regsvr");
  }
  if (value_of(cls->first, "InprocServer").empty()) {
    not_created(progid, "the class record " + cls->second.string() + " names no library (no InprocServer line)");
  }
  return to_class(*clsid, cls->first, cls->second);
}

void register_server(const ServerInfo& info, const fs::path& library) {
  write_records(info, library, registry_root(), "written by DllRegisterServer of " + library.string());
}

void write_records(const ServerInfo& info, const fs::path& library, const fs::path& root, std::string_view comment) {
  if (!library.is_absolute())
    throw RuntimeError(err::InvalidProcedureCall, "a record names a library by its absolute path, not " + library.string(),
                       "Registry");
  const TypeLibrary& lib = *info.type_library;
  for (const auto& c : info.classes) {
    if (c.progid.find('/') != std::string_view::npos)
      throw RuntimeError(err::InvalidProcedureCall, "ProgID contains '/': " + std::string(c.progid), "Registry");
    write_record(class_file(c.clsid, root), comment,
                 {{"Name", std::string(c.name)},
                  {"ProgID", std::string(c.progid)},
                  {"InprocServer", library.string()},
                  {"ThreadingModel", std::string(c.threading_model)},
                  {"Control", c.control ? "1" : "0"},
                  {"MiscStatus", std::to_string(c.misc_status)},
                  {"ToolboxBitmap", library.string() + "," + std::to_string(c.toolbox_bitmap)},
                  {"TypeLib", to_string(lib.guid)},
                  {"Version", version_text(lib)}});
    write_record(progid_file(c.progid, root), comment, {{"CLSID", to_string(c.clsid)}, {"Name", std::string(c.name)}});
  }
  write_record(typelib_file(lib, root), comment,
               {{"Name", std::string(lib.name)}, {"Path", library.string()}, {"Resource", "TYPELIB,1"}});
  for (const auto& t : lib.types) {
    if (t.kind == TypeKind::CoClass) continue;
    write_record(interface_file(t.guid, root), comment,
                 {{"Name", std::string(t.name)}, {"TypeLib", to_string(lib.guid)}, {"Version", version_text(lib)}});
  }
}

void unregister_server(const ServerInfo& info, const fs::path& library) {
  clear_last_unregistration();
  UnregisterOutcome& outcome = g_last_unregistration;
  const TypeLibrary& lib = *info.type_library;
  // Every record is judged before any is removed: a ProgID belongs to the class
  // record it names, an interface record to the type library record it names.
  std::vector<fs::path> ours;
  for (const auto& c : info.classes) {
    const std::string what = "class " + std::string(c.name) + " " + to_string(c.clsid);
    const auto cls = read_record(class_file(c.clsid));
    const std::string server = cls ? value_of(*cls, "InprocServer") : std::string();
    const bool class_ours = !cls || names_library(server, library);
    if (cls && class_ours) ours.push_back(class_file(c.clsid));
    if (!class_ours) outcome.left.push_back(what + " is registered from " + server);

    const auto prog = read_record(progid_file(c.progid));
    if (!prog) continue;
    const std::string prog_what = "ProgID " + std::string(c.progid);
    const std::string names = value_of(*prog, "CLSID");
    const auto named = parse_guid(names);
    if (named == c.clsid) {
      if (class_ours) ours.push_back(progid_file(c.progid));
      else outcome.left.push_back(prog_what + " is registered from " + server);
      continue;
    }
    const auto other = named ? find_class(*named) : std::nullopt;
    outcome.left.push_back(prog_what + " names class " + names +
                           (other ? " of " + other->library.string() : std::string()) + ", not " +
                           to_string(c.clsid));
  }

  const auto tlb = read_record(typelib_file(lib));
  const std::string tlb_path = tlb ? value_of(*tlb, "Path") : std::string();
  const bool tlb_ours = !tlb || names_library(tlb_path, library);
  const std::string tlb_what =
      "type library " + std::string(lib.name) + " " + version_text(lib) + " " + to_string(lib.guid);
  if (tlb && tlb_ours) ours.push_back(typelib_file(lib));
  if (!tlb_ours) outcome.left.push_back(tlb_what + " and its interfaces are registered from " + tlb_path);
  for (const auto& t : lib.types) {
    if (t.kind == TypeKind::CoClass) continue;
    const auto rec = read_record(interface_file(t.guid));
    if (!rec) continue;
    const std::string names = value_of(*rec, "TypeLib") + " " + value_of(*rec, "Version");
    if (names != to_string(lib.guid) + " " + version_text(lib))
      outcome.left.push_back("interface " + std::string(t.name) + " " + to_string(t.guid) + " names type library " +
                             names + ", not " + tlb_what);
    else if (tlb_ours)
      ours.push_back(interface_file(t.guid));
  }

  for (const fs::path& file : ours) remove_file(file);
  outcome.removed = static_cast<int>(ours.size());
  // Folders the registration created and nothing else uses now.
  std::error_code ec;
  for (const char* folder : kFolders) fs::remove(registry_root() / folder, ec);  // only if empty
  fs::remove(registry_root(), ec);
}

const UnregisterOutcome& last_unregistration() { return g_last_unregistration; }
void clear_last_unregistration() { g_last_unregistration = {}; }

const std::string& last_registration_error() { return g_last_error; }
void set_last_registration_error(std::string text) { g_last_error = std::move(text); }

}  // namespace korva::automation
