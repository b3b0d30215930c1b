#include "korva/buslock/holder.h"

#include <pwd.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace korva::buslock {

std::string user_text(uid_t uid) {
  passwd pw{};
  passwd* found = nullptr;
  char buf[1024];
  std::string text = "user ";
  if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found) text += std::string(found->pw_name) + ", ";
  return text + "uid " + std::to_string(uid);
}

std::string file_kind_text(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode)) return "a file";
  return "a device";
}

std::optional<Holder> describe_process(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line, name;
  char state = '?';
  pid_t process = pid;
  while (std::getline(status, line)) {
    if (line.rfind("Name:\t", 0) == 0) name = line.substr(6);
    if (line.rfind("State:\t", 0) == 0 && line.size() > 7) state = line[7];
    if (line.rfind("Tgid:\t", 0) == 0) process = static_cast<pid_t>(std::atol(line.c_str() + 6));
  }
  if (state == '?' || state == 'Z' || state == 'X') return std::nullopt;
  const char* how = state == 'T' ? "stopped" : state == 't' ? "stopped by a debugger" : "running";
  return Holder{process, std::to_string(process) + " (" + name + ", " + how + ")", state == 'T' || state == 't',
                state == 't'};
}

std::string held_text(const std::optional<Holder>& holder) {
  const std::string waited = std::to_string(kHoldLimitSeconds) + " seconds";
  if (!holder) return "it has not come free for " + waited + "; try again";
  const std::string pid = std::to_string(holder->pid);
  return "process " + holder->text + " began an operation on it and has not ended it for " + waited + ". " +
         (holder->stopped ? "Let it go on (kill -CONT " + pid + ") or end it (kill " + pid + ")"
                          : "Wait for it to finish or end it (kill " + pid + ")") +
         ", then try again";
}

}  // namespace korva::buslock
