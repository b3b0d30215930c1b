// Test support: the virtual board's shared memory as a test maps it itself, to
// damage it as a stray write would, or to hold its lock as a program that is
// stopped in the middle of a port access does.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

#include "board_state.h"
#include "korva/sim/board.h"

namespace korva::testing {

// The board at `port` (attached before) mapped once more; nullptr when it is not there.
inline sim::BoardState* map_board(std::uint16_t port) {
  const int fd = shm_open(sim::board_name(port).c_str(), O_RDWR, 0);
  if (fd < 0) return nullptr;
  void* map = mmap(nullptr, sizeof(sim::BoardState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return map == MAP_FAILED ? nullptr : static_cast<sim::BoardState*>(map);
}

// A child process that takes the board's lock and is then stopped with
// SIGSTOP, holding it. Ended (continued, then terminated) with this object.
class StoppedHolder {
 public:
  explicit StoppedHolder(sim::BoardState* board) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      pthread_mutex_lock(&board->mutex);
      if (write(ready[1], "x", 1) != 1) _exit(3);
      pause();
      _exit(0);
    }
    char x;
    const bool locked = pid_ > 0 && read(ready[0], &x, 1) == 1;
    close(ready[0]);
    close(ready[1]);
    int status = 0;
    stopped_ = locked && kill(pid_, SIGSTOP) == 0 && waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  ~StoppedHolder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  StoppedHolder(const StoppedHolder&) = delete;
  StoppedHolder& operator=(const StoppedHolder&) = delete;

  pid_t pid() const { return pid_; }
  bool stopped() const { return stopped_; }  // holding the lock

 private:
  pid_t pid_ = -1;
  bool stopped_ = false;
};

}  // namespace korva::testing
