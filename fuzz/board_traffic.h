// The board fuzz targets' shared run: port traffic and faults read from the
// input, the board's invariants checked at every access, and the recovery and
// clean scan at the end. A target may do something of its own between two
// operations (between()) and before the recovery (before_recovery()).
//
// Input: one operation per byte (the low three bits choose it), some taking the
// next byte as their value.
//   0, 1  SDA or SCL to the level of bit 3 (read-modify-write of the control register)
//   2     read the status register
//   3     write the control register with the next byte
//   4     write the data register with the next byte
//   5     read register (bits 3-4) % 3
//   6     fault: bits 3-4 = 0 chip (bit 5) absent or present (bit 6); 1 SDA held
//         low or let go (bit 5); 2 input (bits 5-7) set to the next byte;
//         3 an access outside the port's three registers
//   7     a whole bus step: bits 3-4 = 0 start, 1 stop, 2 the next byte written
//         bit by bit with the ninth clock, 3 a byte read with acknowledge (bit 5)
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "check.h"
#include "korva/sim/board.h"
#include "korva/testing/line_master.h"

namespace korva::fuzz {

namespace sim = korva::sim;
using korva::testing::kBase;
using korva::testing::LineMaster;

inline std::string hex(unsigned char b) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[b >> 4], digits[b & 15]};
}

class BoardRun {
 public:
  BoardRun(sim::Board& b, const unsigned char* data, std::size_t size) : b_(b), m_(b), data_(data), size_(size) {
    read_settings();
  }
  virtual ~BoardRun() = default;

  void all() {
    while (at_ < size_) {
      between();
      one();
    }
    before_recovery();
    recover_and_scan();
  }

 protected:
  virtual void between() {}
  virtual void before_recovery() {}

  unsigned char next() { return at_ < size_ ? data_[at_++] : 0; }

  void read_settings() {
    for (int i = 0; i < sim::kInputCount; ++i) settings_[i] = b_.input_setting(static_cast<sim::Input>(i));
  }

  [[noreturn]] void broken(const char* what) {
    std::string ops;
    for (std::size_t i = 0; i < at_ && i < 400; ++i) ops += hex(data_[i]) + " ";
    fail(what, "after the operations " + ops);
  }
  void check(bool ok, const char* what) {
    if (!ok) broken(what);
  }

  sim::Board& b_;
  // False from a change of the board's memory made behind the model's back
  // until the model has next brought SDA to what its drivers give (a write of
  // the control register, a fault switched): the invariants about the lines
  // hold of states the model made.
  bool settled_ = true;
  std::uint8_t settings_[sim::kInputCount];

 private:
  // The invariants around one port access.
  template <class Access>
  void access(Access&& a, bool writes_control) {
    const bool settled_before = settled_;
    const bool pulls0 = b_.converter_pulls_sda(0), pulls1 = b_.converter_pulls_sda(1);
    const std::uint64_t starts = b_.transactions();
    a();
    if (writes_control) settled_ = true;
    const sim::BusLines now = b_.lines();
    const bool changed = pulls0 != b_.converter_pulls_sda(0) || pulls1 != b_.converter_pulls_sda(1);
    if (settled_before) check(!(changed && now.scl), "a converter changed SDA while SCL was high");
    if (settled_ && (b_.sda_held_low() || b_.converter_pulls_sda(0) || b_.converter_pulls_sda(1)))
      check(!now.sda, "SDA reads high while held or pulled low");
    // Counted modulo 2^64: no operation makes anywhere near 2^20 starts.
    check(b_.transactions() - starts < (1u << 20), "the transaction count went back");
    const std::uint8_t status = b_.port_in(kBase + 1);
    check((status & 0x80) == (b_.sda() ? 0 : 0x80), "status bit 7 is not the complement of SDA");
    check((status & 0x7F) == 0x78, "status bits 0-6 of an idle port changed");
  }

  void one() {
    const unsigned char op = next();
    const int level = (op >> 3) & 1;
    switch (op & 7) {
      case 0: access([&] { m_.sda(level); }, true); break;
      case 1: access([&] { m_.scl(level); }, true); break;
      case 2: access([&] { b_.port_in(kBase + 1); }, false); break;
      case 3: {
        const unsigned char v = next();
        access([&] { b_.port_out(kBase + 2, v); }, true);
        check(b_.port_in(kBase + 2) == v, "the control register does not read back");
        break;
      }
      case 4: {
        const unsigned char v = next();
        access([&] { b_.port_out(kBase, v); }, false);
        check(b_.port_in(kBase) == v, "the data register does not read back");
        break;
      }
      case 5:
        access([&] { b_.port_in(static_cast<std::uint16_t>(kBase + ((op >> 3) & 3) % 3)); }, false);
        break;
      case 6: fault(op); break;
      default: step(op); break;
    }
    for (int i = 0; i < sim::kInputCount; ++i)
      check(b_.input_setting(static_cast<sim::Input>(i)) == settings_[i], "port traffic moved an input");
  }

  void fault(unsigned char op) {
    switch ((op >> 3) & 3) {
      case 0:
        b_.set_absent((op >> 5) & 1, (op >> 6) & 1);
        settled_ = true;
        break;
      case 1:
        b_.set_sda_held_low((op >> 5) & 1);
        settled_ = true;
        break;
      case 2: {
        const int input = op >> 5;
        settings_[input] = next();
        b_.set_input(static_cast<sim::Input>(input), settings_[input]);
        break;
      }
      default: {
        const std::uint16_t address = static_cast<std::uint16_t>(kBase + 3 + next());
        bool refused = false;
        try {
          b_.port_out(address, 0);
        } catch (const std::out_of_range&) {
          refused = true;
        }
        check(refused, "an access outside the port was taken");
      }
    }
  }

  void step(unsigned char op) {
    switch ((op >> 3) & 3) {
      case 0: access([&] { m_.start(); }, true); break;
      case 1: access([&] { m_.stop(); }, true); break;
      case 2: {
        const unsigned char v = next();
        access([&] { m_.write_byte(v); }, true);
        access([&] { m_.slave_ack(); }, true);
        break;
      }
      default:
        access([&] { m_.read_byte(); }, true);
        access([&] { (op >> 5) & 1 ? m_.master_ack() : m_.master_nack(); }, true);
    }
  }

  void recover_and_scan() {
    b_.set_absent(0, false);
    b_.set_absent(1, false);
    b_.set_sda_held_low(false);
    for (int i = 0; i < 9; ++i) m_.bit(1);
    m_.stop();
    for (int chip = 0; chip < 2; ++chip) {
      const auto address = static_cast<std::uint8_t>(0x90 + 2 * chip);
      const auto acks = m_.write(address, {0x44});
      check(acks[0] && acks[1], "a converter does not answer after recovery");
      const auto got = m_.read(static_cast<std::uint8_t>(address + 1), 5);
      for (int i = 0; i < 4; ++i)
        check(got[i + 1] == settings_[4 * chip + i], "a clean scan does not read the inputs");
      const auto value = static_cast<std::uint8_t>(0xA5 ^ chip);
      m_.write(address, {0x44, value});
      check(b_.output(chip) == value && b_.output_enabled(chip), "a converter did not take its output value");
    }
  }

  LineMaster m_;
  const unsigned char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace korva::fuzz
