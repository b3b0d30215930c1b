// korva-regsvr: registers a control library for this user through its own
// DllRegisterServer, or removes the registration (-u) through DllUnregisterServer;
// or writes a library's records into a folder of machine records (--records), which
// is how a build tree and the package get theirs.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "korva/automation/create.h"
#include "korva/automation/registry.h"
#include "korva/automation/runtime_error.h"
#include "korva/tools/command_line.h"
#include "korva/tools/output.h"

namespace ka = korva::automation;

namespace {

constexpr const char* kUsage =
    "Usage: korva-regsvr [-u] LIBRARY\n"
    "       korva-regsvr --records FOLDER [--as PATH] LIBRARY\n"
    "\n"
    "Registers the control library LIBRARY (e.g. libKorvalab.so) for this user, in\n"
    "$XDG_DATA_HOME/korvalab/ (~/.local/share/korvalab/ by default); with -u\n"
    "(--unregister) removes what its registration wrote. A record that names another\n"
    "library (a copy registered since) is left as it is, and listed.\n"
    "\n"
    "With --records, writes the records of LIBRARY into FOLDER instead, naming the\n"
    "library by PATH (default: LIBRARY itself): records for every user of a machine,\n"
    "read after each user's own when FOLDER is korvalab/ in a folder of XDG_DATA_DIRS\n"
    "(e.g. /usr/local/share/korvalab). FOLDER should be writable by root alone.\n"
    "\n"
    "  -h, --help   show this text\n"
    "  --           ends the options (for a LIBRARY whose name begins with -)\n"
    "\n"
    "Exit status: 0 done, 1 failed, 64 bad command line.\n";

constexpr korva::tools::OptionSpec kOptions[] = {
    {"help", 'h', false},
    {"unregister", 'u', false},
    {"records", '\0', true},
    {"as", '\0', true},
};

// --records: LIBRARY's own description, written into `folder` naming `named`.
int write_machine_records(const std::filesystem::path& folder, std::filesystem::path named,
                          const std::string& library) {
  const auto path = std::filesystem::absolute(library).lexically_normal();
  if (named.empty()) named = path;
  ka::write_records(ka::load_server_info(path), named, folder,
                    "machine records of " + named.string() + ", written by korva-regsvr --records");
  std::printf("Wrote the records of %s into %s\n", named.c_str(), folder.c_str());
  return 0;
}

int run(int argc, char** argv) {
  bool unregister = false;
  std::string library;
  std::optional<std::filesystem::path> records;
  std::filesystem::path named;
  try {
    const auto line = korva::tools::parse_command_line(argc, argv, kOptions);
    if (line.has("help")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    unregister = line.has("unregister");
    for (const auto& [name, value] : line.options) {
      if (name == "records") records = value;
      if (name == "as") named = value;
    }
    if (records && unregister) korva::tools::usage_error("-u and --records do not go together");
    if (!named.empty() && !records) korva::tools::usage_error("--as goes with --records");
    if (!named.empty() && !named.is_absolute())
      korva::tools::usage_error("--as takes an absolute path, not " + named.string());
    std::vector<std::string> words = line.words;
    words.insert(words.end(), line.after_dashdash.begin(), line.after_dashdash.end());
    if (words.empty()) korva::tools::usage_error("no library given");
    if (words.size() > 1) korva::tools::usage_error("one library at a time");
    library = words[0];
  } catch (const korva::tools::UsageError& e) {
    std::fprintf(stderr, "korva-regsvr: %s\nTry 'korva-regsvr --help'.\n", e.message.c_str());
    return korva::tools::kExitUsage;
  }
  try {
    if (records) return write_machine_records(*records, named, library);
    ka::register_library(library, unregister);
    const auto path = std::filesystem::absolute(library).lexically_normal();
    const auto root = ka::registry_root();
    if (!unregister) {
      std::printf("Registered %s in %s\n", path.c_str(), root.c_str());
      return 0;
    }
    const ka::UnregisterOutcome& outcome = ka::last_unregistration();
    for (const auto& note : outcome.left)
      std::printf("Left as it is, not registered from this library: %s\n", note.c_str());
    if (outcome.removed > 0)
      std::printf("Unregistered %s from %s\n", path.c_str(), root.c_str());
    else if (outcome.left.empty())
      std::printf("Nothing to remove: %s is not registered in %s\n", path.c_str(), root.c_str());
    else
      std::printf("Nothing removed from %s\n", root.c_str());
    return 0;
  } catch (const ka::RuntimeError& e) {
    std::fprintf(stderr, "korva-regsvr: %s\n", e.description().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korva-regsvr: %s\n", e.what());
    return 1;
  }
}

}  // namespace

// What was done is said on standard output; when that cannot be written the
// tool says so and ends with status 1, as korvactl and korvasim do.
int main(int argc, char** argv) {
  korva::tools::fail_writes_past_the_file_size_limit();
  return korva::tools::finish_output("korva-regsvr", run(argc, argv));
}
