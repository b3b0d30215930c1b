// Test support: the PC's side of the virtual board's bus, worked through the
// port registers as the driver works them (the board's tests, its fuzz target).
#pragma once

#include <cstdint>
#include <vector>

#include "korva/sim/board.h"

namespace korva::testing {

// The port the board's tests use (LPT1).
inline constexpr std::uint16_t kBase = 888;

// The PC's side of the bus, one line operation at a time: a line change is a
// read and a write of the control register, a sense one read of the status
// register.
class LineMaster {
 public:
  explicit LineMaster(sim::Board& board, std::uint16_t base = kBase) : b_(board), base_(base) {}

  void sda(int level) { change(0x01, level); }
  void scl(int level) { change(0x02, level); }
  bool sda_low() { return (b_.port_in(base_ + 1) & 0x80) != 0; }

  void start() { sda(1); scl(1); sda(0); scl(0); }
  void stop() { sda(0); scl(1); sda(1); }
  void bit(int level) { sda(level); scl(1); scl(0); }
  void write_byte(std::uint8_t v) {
    for (int i = 7; i >= 0; --i) bit((v >> i) & 1);
  }
  bool slave_ack() {  // true when acknowledged
    sda(1);
    scl(1);
    const bool ack = sda_low();
    scl(0);
    return ack;
  }
  std::uint8_t read_byte() {
    std::uint8_t v = 0;
    for (int i = 7; i >= 0; --i) {
      sda(1);
      scl(1);
      if (!sda_low()) v |= static_cast<std::uint8_t>(1u << i);
      scl(0);
    }
    return v;
  }
  void master_ack() { sda(0); scl(1); scl(0); sda(1); }
  void master_nack() { bit(1); }

  // Whole transfers, as the board's driver makes them.
  bool check(std::uint8_t address) {
    start();
    write_byte(address);
    const bool a = slave_ack();
    stop();
    return a;
  }
  std::vector<bool> write(std::uint8_t address, const std::vector<std::uint8_t>& bytes, bool end = true) {
    std::vector<bool> acks;
    start();
    write_byte(address);
    acks.push_back(slave_ack());
    for (std::uint8_t v : bytes) {
      write_byte(v);
      acks.push_back(slave_ack());
    }
    if (end) stop();
    return acks;
  }
  // Reads n bytes, acknowledging all but the last; leaves the bus open (no stop).
  std::vector<std::uint8_t> read(std::uint8_t address, int n) {
    start();
    write_byte(address);
    slave_ack();
    std::vector<std::uint8_t> out;
    for (int i = 0; i < n; ++i) {
      out.push_back(read_byte());
      if (i + 1 < n) master_ack(); else master_nack();
    }
    return out;
  }

 private:
  void change(std::uint8_t mask, int level) {
    const std::uint8_t r = b_.port_in(base_ + 2);
    b_.port_out(base_ + 2, static_cast<std::uint8_t>(level ? (r & ~mask) : (r | mask)));
  }
  sim::Board& b_;
  std::uint16_t base_;
};

}  // namespace korva::testing
