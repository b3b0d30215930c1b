// The bus of one device (a parallel port, an I2C adapter) among the programs of
// one user: they take turns on it, one operation at a time, in the order they
// asked. Between users the device's own exclusion holds (the port's claim, the
// adapter's lock), which the service takes under this one.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>

#include "korva/buslock/holder.h"

namespace korva::buslock {

// The bus has not come free within the hold limit.
class BusHeld : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UserBus {
 public:
  // The bus of the device open as `fd`, shared by the user's programs through a
  // small memory of the user's own, named after the device's node (its file
  // system and inode) and made by whichever program comes first. It lies where
  // only the user can make files (memory_folder), so no other user can take its
  // name first. `name` names the device in messages ("the parallel port for
  // 0x378 (/dev/parport0)"). Throws std::system_error when the memory cannot be
  // made or what is there under its name is not the user's own private memory
  // (the message says who must remove it).
  UserBus(int fd, std::string name);
  ~UserBus();
  UserBus(const UserBus&) = delete;
  UserBus& operator=(const UserBus&) = delete;

  // Waits its turn behind the programs already waiting (the kernel hands the
  // bus to the longest waiter), at most the hold limit; then throws BusHeld
  // naming the holder and what to do. A holder that ends gives it up at once.
  // Memory cut short under the program (truncate) is an error, never SIGBUS: the
  // operation fails, and the next one makes the memory anew.
  void take();
  // From the thread that took it.
  void give() noexcept;

  const std::string& name() const { return name_; }

  // The folder of the user's bus memory: $XDG_RUNTIME_DIR where it is sound (an
  // absolute path to a folder of the user's own that no one else may enter),
  // else ~/.cache/korvalab, made for the user alone (0700) and checked. Throws
  // std::system_error when neither can be had.
  static std::string memory_folder();
  // The path of the memory for the device open as `fd`, in memory_folder().
  static std::string memory_path(int fd);

 private:
  void attach();
  void detach() noexcept;

  struct Shared;
  int fd_;
  Shared* shared_ = nullptr;
  int guard_ = -1;  // memory_guard.h's slot
  std::string name_;
  std::string memory_;  // the memory's path
};

// The bus of a device whose kernel driver keeps no claim across calls (an I2C
// adapter keeps each transfer whole, no more): the user's turn on it (UserBus),
// then an exclusive flock of the node against every other program, so that
// other users' programs keep off it during an operation too.
class NodeBus {
 public:
  NodeBus(int fd, std::string name) : fd_(fd), user_(fd, std::move(name)) {}

  // Waits at most the hold limit in all; then throws BusHeld naming the holder.
  void take();
  void give() noexcept;

 private:
  int fd_;
  UserBus user_;
};

}  // namespace korva::buslock
