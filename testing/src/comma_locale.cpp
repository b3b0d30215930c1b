#include "korva/testing/comma_locale.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "korva/testing/environment.h"

extern char** environ;

namespace korva::testing {

std::string make_comma_locale() {
  static const std::string kName = "de_DE.UTF-8";
  const std::filesystem::path folder = make_temp_folder("locales");
  const std::string target = (folder / kName).string(), log = (folder / "localedef.log").string();
  // localedef exits 1 when the locale sources only warn: -c writes the locale then,
  // and whether it has a comma is checked below.
  const char* argv[] = {"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    throw std::runtime_error(std::string("cannot run localedef (") + std::strerror(spawned) +
                             "): install Debian's locales package");
  int status = 0;
  waitpid(pid, &status, 0);
  std::ostringstream said;
  said << std::ifstream(log).rdbuf();
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
    throw std::runtime_error("localedef could not build " + kName + " (are Debian's locales package and its "
                             "de_DE sources installed?): " + said.str());

  if (setenv("LOCPATH", folder.c_str(), 1) != 0) throw std::runtime_error("cannot set LOCPATH");
  const locale_t built = newlocale(LC_ALL_MASK, kName.c_str(), locale_t{});
  if (built == locale_t{}) throw std::runtime_error("the C library does not take the " + kName + " built in " + folder.string());
  const std::string point = nl_langinfo_l(RADIXCHAR, built);
  freelocale(built);
  if (point != ",") throw std::runtime_error(kName + " has the decimal separator '" + point + "', not a comma");
  return kName;
}

}  // namespace korva::testing
