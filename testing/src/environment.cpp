#include "korva/testing/environment.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <system_error>

#include "korva/automation/registry.h"

namespace korva::testing {

namespace fs = std::filesystem;

namespace {

fs::path g_root;
std::string g_instance;
pid_t g_owner = 0;  // the process that made them

// Removes the private folder and the virtual boards of this process's instance
// (POSIX shared memory objects show as /dev/shm/<name>); the user's bus memory
// (korva/buslock/user_bus.h) lies in the folder, as its XDG_RUNTIME_DIR. Only
// the process that made them removes them: a child forked after isolate() that
// ends with exit() leaves its parent's alone.
void clean_up() {
  if (g_owner != getpid()) return;
  std::error_code ec;
  if (!g_instance.empty()) {
    for (const auto& entry : fs::directory_iterator("/dev/shm", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.find("-" + g_instance + "-") != std::string::npos) shm_unlink(("/" + name).c_str());
    }
  }
  if (!g_root.empty()) fs::remove_all(g_root, ec);
  g_root.clear();
  g_instance.clear();
}

void set(const char* name, const std::string& value) {
  if (setenv(name, value.c_str(), 1) != 0) throw std::system_error(errno, std::generic_category(), name);
}

bool write_file(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && written;
}

// A mount namespace of this process's own: as root directly, else inside a user
// namespace in which the user keeps their own user and group ids.
bool own_mount_namespace() {
  if (::unshare(CLONE_NEWNS) == 0) return true;
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && write_file("/proc/self/setgroups", "deny") &&
         write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
         write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

// A lab's settings in /etc/korvalab (its board, its ports file) are the machine's,
// not the test's: where that folder is there, the process gets a mount namespace
// of its own in which the folder is empty.
void hide_machine_settings() {
  constexpr const char* kSettings = "/etc/korvalab";
  std::error_code ec;
  if (!fs::exists(kSettings, ec)) return;
  if (own_mount_namespace() && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
      ::mount("tmpfs", kSettings, "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0755,size=16k") == 0)
    return;
  std::fprintf(stderr, "korva::testing::isolate(): cannot hide this machine's %s (%s): it may change the result\n",
               kSettings, std::strerror(errno));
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
  g_owner = getpid();
  fs::create_directories(g_root / "home");
  fs::create_directories(g_root / "data");
  std::random_device rd;
  g_instance = "t" + std::to_string(getpid()) + "x" + std::to_string(rd() % 1000000);
  set("HOME", (g_root / "home").string());
  // The user's runtime folder: the bus memory of the test's stand-in devices,
  // and Qt's files, which would otherwise go to $TMPDIR/runtime-USER.
  fs::create_directories(g_root / "run");
  fs::permissions(g_root / "run", fs::perms::owner_all);
  set("XDG_RUNTIME_DIR", (g_root / "run").string());
  set("XDG_DATA_HOME", (g_root / "data").string());
  // The machine's records (an installed package's) and a launcher's are not this
  // test's: only what the test registers is seen.
  set("XDG_DATA_DIRS", (g_root / "machine").string());
  unsetenv("KORVALAB_RECORDS");
  unsetenv("KORVALAB_BOARD");
  // Nor are the user's and the lab's board settings (korvalab).
  set("XDG_CONFIG_HOME", (g_root / "config").string());
  set("XDG_CONFIG_DIRS", (g_root / "machine-config").string());
  hide_machine_settings();
  set("KORVASIM_INSTANCE", g_instance);
  std::atexit(clean_up);
  return g_root;
}

void remove_private_environment() { clean_up(); }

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
