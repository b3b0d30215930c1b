// The board as it lies in shared memory. Every field is plain data: any process
// of the user may map it, and the model must cope with whatever bytes it finds
// there (a program killed in the middle of an update leaves a half-written state,
// never a crash of the next one).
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

struct ConverterState {
  // Protocol.
  Phase phase;
  std::uint8_t bits;      // bits clocked in the current byte
  std::uint8_t shift;     // byte being received
  std::uint8_t sending;   // byte being sent
  bool reading;           // addressed for reading (R/W bit 1)
  bool have_control;      // the first byte of this write transfer has arrived
  bool master_ack;        // SDA low at the ninth clock of a byte it sent
  bool pulls_sda;         // drives SDA low right now
  // Registers of the chip.
  std::uint8_t control;   // control byte
  std::uint8_t dac;       // D/A data register
  std::uint8_t adc;       // result of the last conversion, sent first in a read
  std::uint8_t channel;   // input channel of the next conversion
  // Fault.
  bool absent;            // unplugged: never drives SDA, never acknowledges
};

struct InputState {
  std::uint8_t count;       // the set count, the centre of the waveform
  std::int32_t kind;        // WaveKind
  double period_s;
  double amplitude;
  std::int64_t since_ns;    // CLOCK_MONOTONIC time the waveform started
};

inline constexpr std::uint32_t kBoardMagic = 0x4B4F5256;  // "KORV"
inline constexpr std::uint32_t kBoardLayout = 2;

enum : std::uint32_t { kStateEmpty = 0, kStateInitialising = 1, kStateReady = 2 };

struct BoardState {
  std::atomic<std::uint32_t> ready;  // kStateEmpty .. kStateReady
  std::uint32_t magic;
  std::uint32_t layout;
  std::uint32_t size;
  std::uint16_t port;
  pthread_mutex_t mutex;  // process-shared and robust

  // Parallel-port registers.
  std::uint8_t data;
  std::uint8_t control;

  // The bus: what the PC drives, and the lines as the converters last saw them.
  bool pc_sda;
  bool pc_scl;
  bool sda;
  bool scl;
  bool sda_held_low;
  std::uint64_t starts;

  ConverterState chip[2];
  InputState input[kInputCount];
  std::uint64_t noise;  // state of the noise generator

  // The lines after port access n are entry n % kLineLogSize (Board::line_log);
  // `accesses` counts them from the segment's creation, across resets.
  std::uint64_t accesses;
  BusLines line_log[Board::kLineLogSize];
};

}  // namespace korva::sim
