// What the fault tests that start client programs of their own share: a client
// started as `PROGRAM MODE ROUNDS` with its standard output in a file, and such a
// file read back as lines of whole numbers.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace korva::faults {

// Starts the client with standard output to `out`, and standard error to `err`
// where one is given (else the test's own); its pid.
inline pid_t spawn_client(const char* program, const char* mode, int rounds, const std::filesystem::path& out,
                          const std::filesystem::path* err = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (err != nullptr) posix_spawn_file_actions_addopen(&actions, 2, err->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string path = program, m = mode, count = std::to_string(rounds);
  char* argv[] = {path.data(), m.data(), count.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The numbers of each line of `file`.
inline std::vector<std::vector<long>> lines_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::vector<long>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<long> values;
    for (long v; words >> v;) values.push_back(v);
    lines.push_back(values);
  }
  return lines;
}

}  // namespace korva::faults
