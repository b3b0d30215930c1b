// korva-regsvr: registers a control library for this user through its own
// DllRegisterServer, or removes the registration (-u) through DllUnregisterServer.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "korva/automation/registry.h"
#include "korva/automation/runtime_error.h"

namespace ka = korva::automation;

namespace {

constexpr const char* kUsage =
    "Usage: korva-regsvr [-u] LIBRARY\n"
    "\n"
    "Registers the control library LIBRARY (e.g. libKorvalab.so) for this user, in\n"
    "$XDG_DATA_HOME/korvalab/ (~/.local/share/korvalab/ by default); with -u removes\n"
    "what its registration wrote. A record that names another library (a copy\n"
    "registered since) is left as it is, and listed. Exit status: 0 done, 1 failed,\n"
    "64 bad command line.\n";

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  std::string library;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "-u") {
      unregister = true;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "korva-regsvr: unknown option %s\n%s", arg.c_str(), kUsage);
      return 64;
    } else if (library.empty()) {
      library = arg;
    } else {
      std::fprintf(stderr, "korva-regsvr: one library at a time\n%s", kUsage);
      return 64;
    }
  }
  if (library.empty()) {
    std::fprintf(stderr, "korva-regsvr: no library given\n%s", kUsage);
    return 64;
  }
  try {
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
