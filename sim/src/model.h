// The board's behaviour on a BoardState: the port registers, the I2C bus and the
// two converters. Callers hold the board's lock.
#pragma once

#include <cstdint>

#include "board_state.h"
#include "korva/board/facts.h"

namespace korva::sim::model {

// Register offsets from the port base address.
inline constexpr unsigned kData = 0;
inline constexpr unsigned kStatus = 1;
inline constexpr unsigned kControl = 2;

// Status bits 0..6 of an idle port with the board plugged in: the unused inputs
// nError, Select, PaperOut and nAck float high, the reserved bits 0..2 read 0.
inline constexpr std::uint8_t kStatusIdle = 0x78;
// The control register as the system leaves it at boot: nInit and SelectIn set,
// bits 0 and 1 clear, so both bus lines are high (idle).
inline constexpr std::uint8_t kControlPowerOn = 0x0C;
// The converter's ADC register after power-on.
inline constexpr std::uint8_t kAdcPowerOn = 0x80;

// Fresh-board input counts, in the board's input order.
inline constexpr std::uint8_t kDefaultInput[kInputCount] = {
    110,  // temp: a room-temperature reading
    221,  // light: a lit lab bench
    128,  // r: the reference resistance (1000 ohms)
    128,  // v: mid scale, 2.5 V
    0, 0, 0, 0,  // ext1..ext4: nothing connected
};

// The converter's bus addresses (write address; read address is one more).
inline constexpr std::uint8_t kChipAddress[2] = {korva::board::write_address(0), korva::board::write_address(1)};

// Everything at power-on; port is kept.
void power_on(BoardState& s);

void write_register(BoardState& s, unsigned offset, std::uint8_t value);
std::uint8_t read_register(const BoardState& s, unsigned offset);

// Faults: each may change the SDA line, and the converters react to it as they
// would to any other change of the line.
void set_absent(BoardState& s, int chip, bool absent);
void set_sda_held_low(BoardState& s, bool held);

// The waveform of an input as the model runs it, whatever the memory holds: a
// kind it does not know is constant, a period below a microsecond (or not a
// number) is a microsecond, an amplitude that is not finite is 0.
Waveform waveform(const InputState& in);

// What a conversion of `input` would give at `now_ns` (CLOCK_MONOTONIC).
std::uint8_t input_at(BoardState& s, int input, std::int64_t now_ns);
void set_input(BoardState& s, int input, std::uint8_t count);
void set_waveform(BoardState& s, int input, const Waveform& wave, std::int64_t now_ns);

// Patch wires: an output to an input, directly or through an RC low-pass.
void connect_wire(BoardState& s, int input, const Wire& wire, std::int64_t now_ns);
void disconnect_wire(BoardState& s, int input);
// The wire as the model runs it: chip modulo 2, a time constant that is not a
// positive finite number is a direct wire.
Wire wire_of(const InputState& in);

std::int64_t monotonic_ns();

}  // namespace korva::sim::model
