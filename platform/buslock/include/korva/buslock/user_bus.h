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
  // small shared memory of the user's own (/dev/shm/korvalab-bus-UID-...),
  // named after the device's node (its file system and inode), made by
  // whichever program comes first. `name`
  // names the device in messages ("the parallel port for 0x378 (/dev/parport0)").
  // Throws std::system_error when the memory cannot be made or is not the
  // user's own.
  UserBus(int fd, std::string name);
  ~UserBus();
  UserBus(const UserBus&) = delete;
  UserBus& operator=(const UserBus&) = delete;

  // Waits its turn behind the programs already waiting (the kernel hands the
  // bus to the longest waiter), at most the hold limit; then throws BusHeld
  // naming the holder and what to do. A holder that ends gives it up at once.
  void take();
  // From the thread that took it.
  void give() noexcept;

  const std::string& name() const { return name_; }

  // The name of the shared memory for the device open as `fd` ("/korvalab-bus-...").
  static std::string memory_name(int fd);

 private:
  struct Shared;
  Shared* shared_ = nullptr;
  std::string name_;
  std::string memory_;  // the shared memory's path, /dev/shm/...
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
