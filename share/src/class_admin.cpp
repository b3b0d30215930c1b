/*
 * Gives a PC or the teacher a login on the broker. class_command() reads the words and options,
 * draws a random password, stores it in a new file if asked, makes sure that the broker's password
 * file exists and has mosquitto_passwd put the login in it. The order matters: what can be refused
 * is checked before anything is written. The helpers report failure by throwing
 * std::runtime_error, which class_command() lets through to its caller.
 */
#include "class_admin.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "class_rules.h"
#include "korva/tools/command_line.h"

extern char** environ;

namespace korva::share {

namespace kt = korva::tools;

namespace {

constexpr const char* kUsage =
    "Usage: korvalab class add-pc NAME [--password-file FILE] [--store FILE]\n"
    "  or:  korvalab class add-teacher [--password-file FILE] [--store FILE]\n"
    "\n"
    "Gives a PC of the class (or the teacher, user name \"teacher\") a login on the\n"
    "class's broker: a new random password, put in the broker's password file by\n"
    "mosquitto_passwd (a login already there gets the new password). The password\n"
    "is printed once, or with --store written to a new file FILE of mode 0600 (for\n"
    "the PC's password-file setting). Reload the broker afterwards:\n"
    "  systemctl reload mosquitto\n"
    "\n"
    "  --password-file FILE  the broker's password file\n"
    "                        (default /etc/mosquitto/korvalab.passwd)\n"
    "  --store FILE          store the password in FILE, which must not exist\n";

// kUsage spells out the same path, so a change here needs one there.
constexpr const char* kDefaultPasswordFile = "/etc/mosquitto/korvalab.passwd";

std::string new_password() {
  // 24 characters of 64 (144 bits), none that a shell or a file needs quoted.
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  unsigned char bytes[24];
  std::size_t have = 0;
  // getrandom() may give fewer bytes than asked for or be interrupted by a signal, so the loop
  // goes on from what it has until all 24 are there.
  while (have < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + have, sizeof bytes - have, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::string("no random bytes: ") + std::strerror(errno));
    have += static_cast<std::size_t>(n);
  }
  std::string password;
  // 256 is a multiple of 64, so the remainder favours no character: byte 200 gives 200 % 64 = 8,
  // the letter I. An alphabet of another length would need another way of choosing.
  for (const unsigned char b : bytes) password += kAlphabet[b % 64];
  return password;
}

// The password file: made empty (0640, group mosquitto when there is one, so
// that the broker may read it) when it is not there.
void make_password_file(const std::string& file) {
  // O_EXCL makes the test for the file and its making one step. A file already there is left as it
  // is, with its logins, owner and mode.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
  if (fd < 0) {
    if (errno == EEXIST) return;
    throw std::runtime_error("cannot make " + file + ": " + std::strerror(errno));
  }
  // Only root may hand the file to another owner and group, so other users keep it as their own. A
  // failed change is passed over.
  if (const group* g = ::getgrnam("mosquitto"); g != nullptr && ::geteuid() == 0)
    [[maybe_unused]] const int ignored = ::fchown(fd, 0, g->gr_gid);
  ::close(fd);
}

// mosquitto_passwd FILE NAME, the password written twice on its standard input.
void set_password(const std::string& file, const std::string& name, const std::string& password) {
  int pipe_fds[2];
  // Close-on-exec keeps the child from inheriting the pipe's ends. If it held the writing end
  // itself, it would never see the end of its input.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made on descriptor 0 does not carry the close-on-exec flag, so it stays open in the
  // program.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  // Its prompts go to /dev/null, while its error messages still reach the user on standard error.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* program = "/usr/bin/mosquitto_passwd";
  char* args[] = {const_cast<char*>("mosquitto_passwd"), const_cast<char*>(file.c_str()),
                  const_cast<char*>(name.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn() returns the error number and does not set errno, which is why rc goes to
  // strerror() below.
  const int rc = posix_spawn(&pid, program, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (rc != 0) {
    ::close(pipe_fds[1]);
    throw std::runtime_error(std::string("cannot run ") + program + " (install mosquitto): " + std::strerror(rc));
  }
  const std::string input = password + "\n" + password + "\n";
  // If the program ends before reading, the write would otherwise kill this process by SIGPIPE.
  // Ignored, the write just fails, and the exit status below tells of the trouble. The setting
  // holds for the whole process from here on.
  std::signal(SIGPIPE, SIG_IGN);
  [[maybe_unused]] const ssize_t n = ::write(pipe_fds[1], input.data(), input.size());
  ::close(pipe_fds[1]);
  int status = 0;
  // The writing end is closed before this wait, so a program that reads to the end of its input
  // can finish. A wait interrupted by a signal is taken up again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("mosquitto_passwd could not set the password in " + file);
}

// Never overwrites: with O_EXCL an existing file is an error. The mode 0600 is given at the
// making, so there is no moment when others could read the password.
void store(const std::string& file, const std::string& password) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot make " + file + " (it must not exist): " + std::strerror(errno));
  const std::string line = password + "\n";
  // fsync() is part of success, since class_command() changes the broker's login only after this
  // returns.
  const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write " + file);
}

constexpr kt::OptionSpec kOptions[] = {
    {"help", 'h', false}, {"password-file", '\0', true}, {"store", '\0', true}};

}  // namespace

int class_command(int argc, char** argv) {
  const kt::CommandLine line = kt::parse_command_line(argc, argv, kOptions);
  if (line.has("help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::string password_file = kDefaultPasswordFile;
  std::optional<std::string> stored;
  // When an option is given twice, the last one counts.
  for (const auto& given : line.options) {
    if (given.name == "password-file") password_file = given.value;
    if (given.name == "store") stored = given.value;
  }
  // What follows reads words[0], so it relies on usage_error() not returning.
  if (line.words.empty()) kt::usage_error("class: say add-pc NAME or add-teacher");
  std::string name;
  if (line.words[0] == "add-pc") {
    if (line.words.size() != 2) kt::usage_error("class add-pc takes one NAME");
    name = line.words[1];
    if (const std::string problem = name_problem(name); !problem.empty()) kt::usage_error("class add-pc: " + problem);
  } else if (line.words[0] == "add-teacher") {
    if (line.words.size() != 1) kt::usage_error("class add-teacher takes no NAME: the teacher's is \"teacher\"");
    name = "teacher";
  } else {
    kt::usage_error("class: no command '" + line.words[0] + "' (add-pc NAME, add-teacher)");
  }
  const std::string password = new_password();
  if (stored) store(*stored, password);  // first: a store that fails changes nothing
  // Has to come before set_password(), which hands mosquitto_passwd the name of a file that
  // exists.
  make_password_file(password_file);
  set_password(password_file, name, password);
  // A stored password is not shown on the terminal as well; only the name of its file is.
  if (stored)
    std::printf("%s has a login in %s; its password is in %s\n", name.c_str(), password_file.c_str(),
                stored->c_str());
  else
    std::printf("%s has a login in %s; its password: %s\n", name.c_str(), password_file.c_str(), password.c_str());
  return 0;
}

}  // namespace korva::share
