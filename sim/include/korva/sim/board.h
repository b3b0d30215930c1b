// The virtual Korvalab board: port registers, the I2C bus and two PCF8591
// converters, kept in memory shared by every program of the user that attaches
// to the same port address, as a real board is shared by whoever drives the port.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korva/board/facts.h"

namespace korva::sim {

// The eight analog inputs, in the board's order: chip 0 inputs 0..3, chip 1 inputs 0..3.
enum class Input : int { Temp = 0, Light, R, V, Ext1, Ext2, Ext3, Ext4 };
inline constexpr int kInputCount = korva::board::kInputCount;

enum class WaveKind : int { Constant = 0, Sine, Ramp, Noise };

// A waveform moving an input around its set count: count + amplitude * shape(t / period).
struct Waveform {
  WaveKind kind = WaveKind::Constant;
  double period_s = 10.0;
  double amplitude = 0.0;  // in counts
};

// A patch wire from an output to an input: directly (rc_s 0), or through an RC
// low-pass of time constant rc_s seconds, whose capacitor the input reads.
struct Wire {
  int chip = 0;       // the output: 0 is out1, 1 is out2
  double rc_s = 0.0;
};

struct BoardState;  // lives in shared memory

// The two bus lines at the connector (true = high).
struct BusLines {
  bool sda = true;
  bool scl = true;
};

class Board {
 public:
  // Attaches to the board at port base address `port`, creating it at power-on
  // state if no program has used it yet. The board is per user and per port; the
  // environment variable KORVASIM_INSTANCE, when set, names a separate set of
  // boards (each test uses its own).
  static Board attach(std::uint16_t port = 888);
  ~Board();
  Board(Board&&) noexcept;
  Board& operator=(Board&&) noexcept;

  std::uint16_t port() const;

  // Port registers: `address` relative to nothing, i.e. base, base+1, base+2.
  // Any other address throws std::out_of_range naming it: there is no port there.
  // `after`, when given, receives the bus lines as this access left them.
  void port_out(std::uint16_t address, std::uint8_t value);
  std::uint8_t port_in(std::uint16_t address);
  void port_out(std::uint16_t address, std::uint8_t value, BusLines* after);
  std::uint8_t port_in(std::uint16_t address, BusLines* after);

  // The bus, for one operation of the calling thread: take_bus waits its turn
  // behind the programs already waiting, at most 2 seconds, and then throws an
  // error naming the process that holds the bus and what to do; give_bus gives
  // it up, from the thread that took it. A holder that ends gives it up at once.
  // Port accesses do not take it themselves: the virtual board's libio.so takes
  // it for each operation.
  void take_bus();
  void give_bus();

  // Inputs.
  void set_input(Input input, std::uint8_t count);  // also makes the input constant
  std::uint8_t input_setting(Input input) const;    // the set count
  std::uint8_t input_now(Input input) const;        // what a conversion would read now
  void set_waveform(Input input, Waveform wave);
  Waveform waveform(Input input) const;

  // Patch wires. A wired input reads the output, not its own count or waveform;
  // an output that is off drives 0 V into the wire. Wiring starts the capacitor
  // at what the input read just before. wire() replaces a wire already in;
  // unwire() returns false when the input had none. A chip other than 0 or 1,
  // or a time constant that is negative or not finite, throws std::out_of_range.
  void wire(Input input, Wire wire);
  bool unwire(Input input);
  std::optional<Wire> wire_of(Input input) const;

  // Outputs of chip 0 (out1) and chip 1 (out2).
  std::uint8_t output(int chip) const;
  bool output_enabled(int chip) const;

  // Faults.
  void set_absent(int chip, bool absent);
  bool absent(int chip) const;
  void set_sda_held_low(bool held);
  bool sda_held_low() const;

  // Bus lines as they are now (after the wired-AND), and a count of completed
  // start conditions addressed to anyone (a "transaction").
  bool sda() const;
  bool scl() const;
  BusLines lines() const;
  std::uint64_t transactions() const;
  // Whether converter `chip` drives SDA low at this moment.
  bool converter_pulls_sda(int chip) const;

  // The bus lines after each port access, by whichever program made it, numbered
  // from the board's creation on; the board holds the last kLineLogSize of them.
  // A program that follows the bus from outside (the panel's trace) reads them:
  // line_log(from) gives the lines after accesses from, from + 1, ... up to the
  // latest. `first` is above `from` when the oldest asked for are no longer held.
  static constexpr std::size_t kLineLogSize = 1 << 16;
  struct LineLog {
    std::uint64_t first = 0;
    std::vector<BusLines> lines;
  };
  LineLog line_log(std::uint64_t from) const;

  // Back to power-on state (inputs at their defaults, outputs 0 and off, faults
  // off), in place, so attached programs see it at once, and returns nothing.
  // When the board's lock cannot be taken (the error of every other operation
  // then says so), the board is made anew in new shared memory instead and this
  // returns why, as a clause about the old one: programs still attached to the
  // old one must be started again.
  std::optional<std::string> reset();

 private:
  explicit Board(std::uint16_t port);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The shared-memory name of a board ("/korvasim-<uid>-<instance>-<port>"; without
// KORVASIM_INSTANCE, "/korvasim-<uid>-<port>").
std::string board_name(std::uint16_t port);

// Back to power-on state whatever the board at `port` is in, as `korvasim reset`
// does: Board::reset(), and also where the board cannot be attached because the
// shared memory under its name is not the caller's own private board (another
// version's, one that other users may change, one whose maker never finished).
// That is removed and the board made anew where the caller may remove it;
// another user's object stays (only its owner or root may remove it) and its
// error is thrown. Returns why the board was made anew, or nothing.
std::optional<std::string> reset_board(std::uint16_t port);

// Removes the board's shared memory; programs still attached keep their copy.
// Returns false when there was none.
bool remove_board(std::uint16_t port);

}  // namespace korva::sim
