// The operation bounds of korva/bus_operation.h as a bus service keeps them:
// per thread, nested, the bus taken at the first access of an operation and
// given up at its end. Every bus service beneath the driver keeps them the
// same way over buses of its own kind.
#pragma once

#include <time.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace korva::buslock {

// The calling thread's operations over buses of type `Bus`, which has
// take() (waits its turn, or throws) and give() (never throws). Plain data, so
// that a service can keep one per thread with no code run at load or exit.
template <class Bus>
class ThreadOperations {
 public:
  // The most buses one operation may hold (the ports of a PC, or adapters).
  static constexpr std::size_t kMostBuses = 8;

  void begin() { ++depth_; }

  // The outermost end gives up every bus the operation took. An end with no
  // begin does nothing.
  void end() noexcept {
    if (depth_ == 0 || --depth_ > 0) return;
    for (std::size_t i = 0; i < held_count_; ++i) held_[i]->give();
    held_count_ = 0;
  }

  // Gives `bus` up now if the operation holds it, and forgets it, so that the
  // bus may be destroyed before the operation ends (a device closed in the
  // middle of an operation). A bus that is destroyed while it is held would
  // keep its lock taken by this thread in memory no longer mapped: a lock that
  // is never given up, which the kernel cannot mark as its owner's when this
  // program ends, and which the operation's end would give up through a
  // dangling pointer.
  void release(const Bus& bus) noexcept {
    for (std::size_t i = 0; i < held_count_; ++i) {
      if (held_[i] != &bus) continue;
      held_[i]->give();
      held_[i] = held_[--held_count_];
      held_[held_count_] = nullptr;
      return;
    }
  }

  // When the calling thread last took a bus (CLOCK_MONOTONIC nanoseconds, 0
  // before it ever did): for an operation, the moment its first access had the
  // bus, after any wait for another program's operation.
  std::int64_t taken_ns() const { return taken_ns_; }

  bool holds(const Bus& bus) const {
    for (std::size_t i = 0; i < held_count_; ++i)
      if (held_[i] == &bus) return true;
    return false;
  }

  // The bus for one access, for as long as this lives: the operation's if one
  // is open (taken now if the operation does not hold it yet, and kept until
  // the operation ends), or the access's alone.
  class Access {
   public:
    Access(ThreadOperations& operations, Bus& bus) {
      if (operations.holds(bus)) return;
      if (operations.depth_ > 0 && operations.held_count_ == kMostBuses)
        throw std::length_error("one operation on the bus may use at most 8 ports or adapters");
      bus.take();
      if (operations.depth_ == 0 || operations.held_count_ == 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        operations.taken_ns_ = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
      }
      if (operations.depth_ > 0) {
        operations.held_[operations.held_count_++] = &bus;
      } else {
        alone_ = &bus;
      }
    }
    ~Access() {
      if (alone_ != nullptr) alone_->give();
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

   private:
    Bus* alone_ = nullptr;
  };

 private:
  int depth_ = 0;
  std::int64_t taken_ns_ = 0;
  std::size_t held_count_ = 0;
  std::array<Bus*, kMostBuses> held_{};
};

}  // namespace korva::buslock
