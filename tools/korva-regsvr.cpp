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
    "exactly what its registration wrote. Exit status: 0 done, 1 failed, 64 bad\n"
    "command line.\n";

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
    std::printf("%s %s %s %s\n", unregister ? "Unregistered" : "Registered", path.c_str(),
                unregister ? "from" : "in", ka::registry_root().c_str());
    return 0;
  } catch (const ka::RuntimeError& e) {
    std::fprintf(stderr, "korva-regsvr: %s\n", e.description().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korva-regsvr: %s\n", e.what());
    return 1;
  }
}
