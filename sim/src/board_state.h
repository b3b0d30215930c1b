// The board as it lies in shared memory. Every field is plain data: any process
// of the user may map it, and the model must cope with whatever bytes it finds
// there (a program killed in the middle of an update leaves a half-written state,
// never a crash of the next one). So every yes/no is a Flag, a byte read as zero
// or not (a bool holding any other byte than 0 or 1 is undefined behaviour), and
// every number used as an index or a count is bounded where it is used.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "korva/sim/board.h"

namespace korva::sim {

// Where one converter stands in the I2C protocol.
enum class Phase : std::uint8_t {
  Idle = 0,    // waiting for a start condition (not addressed, or after a NACK)
  Address,     // receiving the address byte after a start
  AddressAck,  // pulling SDA low for the ninth clock of its own address
  Receive,     // receiving a byte written to it
  ReceiveAck,  // pulling SDA low for the ninth clock of a byte written to it
  Send,        // sending a conversion result, bit 7 first
  SendAck,     // SDA released; the master acknowledges or not at the ninth clock
};

// A yes/no in the shared memory: set to 0 or 1, read as zero or not zero.
using Flag = std::uint8_t;

struct ConverterState {
  // Protocol.
  Phase phase;
  std::uint8_t bits;      // bits clocked in the current byte
  std::uint8_t shift;     // byte being received
  std::uint8_t sending;   // byte being sent
  Flag reading;           // addressed for reading (R/W bit 1)
  Flag have_control;      // the first byte of this write transfer has arrived
  Flag master_ack;        // SDA low at the ninth clock of a byte it sent
  Flag pulls_sda;         // drives SDA low right now
  // Registers of the chip.
  std::uint8_t control;   // control byte
  std::uint8_t dac;       // D/A data register
  std::uint8_t adc;       // result of the last conversion, sent first in a read
  std::uint8_t channel;   // input channel of the next conversion
  // Fault.
  Flag absent;            // unplugged: never drives SDA, never acknowledges
};

struct InputState {
  std::uint8_t count;       // the set count, the centre of the waveform
  std::int32_t kind;        // WaveKind
  double period_s;
  double amplitude;
  std::int64_t since_ns;    // CLOCK_MONOTONIC time the waveform started
  // A patch wire from an output to this input: while it is in, the input reads
  // the wire and not its own count or waveform.
  Flag wired;
  std::uint8_t wire_chip;     // the output's chip (out1 is chip 0), read modulo 2
  double wire_rc_s;           // the RC low-pass's time constant; 0 (or not a number): direct
  double wire_level;          // the capacitor's voltage, in counts
  std::int64_t wire_since_ns; // CLOCK_MONOTONIC time wire_level was worked out for
};

inline constexpr std::uint32_t kBoardMagic = 0x4B4F5256;  // "KORV"
inline constexpr std::uint32_t kBoardLayout = 4;

// kStateMoved: korvasim reset has removed this board's name and made a new board
// under it; the programs still attached to this one go over to that at their
// next operation.
enum : std::uint32_t { kStateEmpty = 0, kStateInitialising = 1, kStateReady = 2, kStateMoved = 3 };

struct BoardState {
  std::atomic<std::uint32_t> ready;  // kStateEmpty .. kStateReady
  std::uint32_t magic;
  std::uint32_t layout;
  std::uint32_t size;
  std::uint16_t port;
  pthread_mutex_t mutex;  // process-shared and robust
  // The bus, held for one operation of a program (Board::take_bus): process-
  // shared, robust and priority-inheriting, so that an unlock hands it straight
  // to the longest waiter and a program that has just given it up cannot take
  // it back ahead of them.
  pthread_mutex_t bus;

  // Parallel-port registers.
  std::uint8_t data;
  std::uint8_t control;

  // The bus: what the PC drives, and the lines as the converters last saw them.
  Flag pc_sda;
  Flag pc_scl;
  Flag sda;
  Flag scl;
  Flag sda_held_low;
  std::uint64_t starts;

  ConverterState chip[2];
  InputState input[kInputCount];
  std::uint64_t noise;  // state of the noise generator

  // The lines after port access n are entry n % kLineLogSize (Board::line_log);
  // `accesses` counts them from the segment's creation, across resets.
  std::uint64_t accesses;
  struct LoggedLines {
    Flag sda;
    Flag scl;
  } line_log[Board::kLineLogSize];
};

}  // namespace korva::sim
