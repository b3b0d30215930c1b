#include "korva/testing/environment.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>

#include "korva/automation/registry.h"

namespace korva::testing {

namespace fs = std::filesystem;

namespace {

fs::path g_root;
std::string g_instance;

// Removes the private folder and the virtual boards of this process's instance
// (POSIX shared memory objects show as /dev/shm/<name>).
void clean_up() {
  std::error_code ec;
  if (!g_instance.empty()) {
    for (const auto& entry : fs::directory_iterator("/dev/shm", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.find("-" + g_instance + "-") != std::string::npos) shm_unlink(("/" + name).c_str());
    }
  }
  if (!g_root.empty()) fs::remove_all(g_root, ec);
}

void set(const char* name, const std::string& value) {
  if (setenv(name, value.c_str(), 1) != 0) throw std::system_error(errno, std::generic_category(), name);
}

}  // namespace

const fs::path& isolate() {
  if (!g_root.empty()) return g_root;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "korva-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot create a private test folder in " + base.string());
  g_root = pattern;
  fs::create_directories(g_root / "home");
  fs::create_directories(g_root / "data");
  std::random_device rd;
  g_instance = "t" + std::to_string(getpid()) + "x" + std::to_string(rd() % 1000000);
  set("HOME", (g_root / "home").string());
  set("XDG_DATA_HOME", (g_root / "data").string());
  // The machine's records (an installed package's) and a launcher's are not this
  // test's: only what the test registers is seen.
  set("XDG_DATA_DIRS", (g_root / "machine").string());
  unsetenv("KORVALAB_RECORDS");
  unsetenv("KORVALAB_BOARD");
  // Nor are the user's and the lab's board settings (korvalab).
  set("XDG_CONFIG_HOME", (g_root / "config").string());
  set("XDG_CONFIG_DIRS", (g_root / "machine-config").string());
  set("KORVASIM_INSTANCE", g_instance);
  std::atexit(clean_up);
  return g_root;
}

fs::path make_temp_folder(const std::string& name) {
  const fs::path folder = isolate() / name;
  fs::create_directories(folder);
  return folder;
}

fs::path control_library() { return KORVA_CONTROL_LIBRARY; }

void register_control() { register_control(control_library()); }

void register_control(const fs::path& library) {
  if (g_root.empty()) throw std::logic_error("korva::testing::isolate() must come before register_control()");
  korva::automation::register_library(library);
}

}  // namespace korva::testing
