#include "model.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korva::sim::model {
namespace {

// ---- Converters -----------------------------------------------------------

// Input programming (control bits 5-4): how many channels the mode has.
constexpr int kChannelsInMode[4] = {4, 3, 3, 2};

std::uint8_t differential(int plus, int minus) {
  // Two's complement of the difference, clipped to the converter's range.
  const int d = std::clamp(plus - minus, -128, 127);
  return static_cast<std::uint8_t>(d & 0xFF);
}

// One conversion of the selected channel; advances the channel when the
// auto-increment flag is set, wrapping after the mode's last channel.
std::uint8_t convert(BoardState& s, int chip) {
  ConverterState& c = s.chip[chip];
  const int mode = (c.control >> 4) & 3;
  const int channels = kChannelsInMode[mode];
  // A channel number the mode does not have converts as channel 0.
  const int ch = c.channel < channels ? c.channel : 0;
  const std::int64_t now = monotonic_ns();
  auto ain = [&](int i) { return static_cast<int>(input_at(s, chip * 4 + i, now)); };

  std::uint8_t result = 0;
  switch (mode) {
    case 0:  // four single-ended inputs
      result = static_cast<std::uint8_t>(ain(ch));
      break;
    case 1:  // three differential inputs against AIN3
      result = differential(ain(ch), ain(3));
      break;
    case 2:  // AIN0, AIN1 single-ended; AIN2 - AIN3 differential
      result = ch < 2 ? static_cast<std::uint8_t>(ain(ch)) : differential(ain(2), ain(3));
      break;
    default:  // AIN0 - AIN1 and AIN2 - AIN3
      result = differential(ain(2 * ch), ain(2 * ch + 1));
      break;
  }
  c.channel = static_cast<std::uint8_t>((c.control & 0x04) ? (ch + 1) % channels : ch);
  return result;
}

void begin_sending(BoardState& s, int chip) {
  ConverterState& c = s.chip[chip];
  // The byte sent is the result already in the ADC register; the next
  // conversion runs while it goes out.
  c.sending = c.adc;
  c.adc = convert(s, chip);
  c.phase = Phase::Send;
  c.bits = 0;
  c.pulls_sda = (c.sending & 0x80) == 0;
}

// ---- Patch wires ----------------------------------------------------------

// What output `chip` drives into a wire, in counts: its D/A value while the
// output is on, 0 V while it is off.
double output_level(const BoardState& s, int chip) {
  const ConverterState& c = s.chip[chip];
  return (c.control & 0x40) ? c.dac : 0.0;
}

// Brings the capacitor of a wired input to `now_ns`. The output has held its
// level since the last update (every change of an output updates its wires
// first), so the exact solution of the low-pass applies, however long the gap.
double wire_level_at(BoardState& s, int input, std::int64_t now_ns) {
  InputState& in = s.input[input];
  const Wire w = wire_of(in);
  const double target = output_level(s, w.chip);
  if (w.rc_s <= 0.0) return target;
  const auto elapsed = static_cast<std::int64_t>(static_cast<std::uint64_t>(now_ns) -
                                                 static_cast<std::uint64_t>(in.wire_since_ns));
  const double dt = elapsed > 0 ? static_cast<double>(elapsed) * 1e-9 : 0.0;
  const double level = std::isfinite(in.wire_level) ? in.wire_level : target;
  in.wire_level = target + (level - target) * std::exp(-dt / w.rc_s);
  in.wire_since_ns = elapsed > 0 ? now_ns : in.wire_since_ns;
  return in.wire_level;
}

// Called before output `chip` changes: its wires' capacitors charged towards
// the old level until now.
void update_wires_from(BoardState& s, int chip) {
  const std::int64_t now = monotonic_ns();
  for (int i = 0; i < kInputCount; ++i) {
    if (s.input[i].wired && wire_of(s.input[i]).chip == chip) wire_level_at(s, i, now);
  }
}

void accept_byte(BoardState& s, int chip, std::uint8_t byte) {
  ConverterState& c = s.chip[chip];
  update_wires_from(s, chip);
  if (!c.have_control) {
    c.control = byte;
    c.channel = byte & 0x03;
    c.have_control = true;
  } else {
    c.dac = byte;
  }
}

void release(ConverterState& c) {
  c.pulls_sda = false;
}

void on_start(BoardState& s) {
  ++s.starts;
  for (ConverterState& c : s.chip) {
    release(c);
    c.phase = c.absent ? Phase::Idle : Phase::Address;
    c.bits = 0;
    c.shift = 0;
    c.have_control = false;
  }
}

void on_stop(BoardState& s) {
  for (ConverterState& c : s.chip) {
    release(c);
    c.phase = Phase::Idle;
  }
}

// SCL rose: a receiving converter takes the bit on SDA.
void on_clock_rise(BoardState& s) {
  for (ConverterState& c : s.chip) {
    if (c.absent) continue;
    switch (c.phase) {
      case Phase::Address:
      case Phase::Receive:
        if (c.bits < 8) {
          c.shift = static_cast<std::uint8_t>((c.shift << 1) | (s.sda ? 1 : 0));
          ++c.bits;
        }
        break;
      case Phase::SendAck:
        c.master_ack = !s.sda;
        break;
      default:
        break;
    }
  }
}

// SCL fell: the only moment a converter changes what it drives on SDA.
void on_clock_fall(BoardState& s) {
  for (int chip = 0; chip < 2; ++chip) {
    ConverterState& c = s.chip[chip];
    if (c.absent) {
      release(c);
      continue;
    }
    switch (c.phase) {
      case Phase::Address:
        if (c.bits >= 8) {
          if ((c.shift & 0xFE) == kChipAddress[chip]) {
            c.reading = (c.shift & 1) != 0;
            c.phase = Phase::AddressAck;
            c.pulls_sda = true;
          } else {
            c.phase = Phase::Idle;  // someone else's address
          }
        }
        break;
      case Phase::AddressAck:
        release(c);
        if (c.reading) {
          begin_sending(s, chip);
        } else {
          c.phase = Phase::Receive;
          c.bits = 0;
          c.shift = 0;
        }
        break;
      case Phase::Receive:
        if (c.bits >= 8) {
          accept_byte(s, chip, c.shift);
          c.phase = Phase::ReceiveAck;
          c.pulls_sda = true;
        }
        break;
      case Phase::ReceiveAck:
        release(c);
        c.phase = Phase::Receive;
        c.bits = 0;
        c.shift = 0;
        break;
      case Phase::Send:
        ++c.bits;
        if (c.bits < 8) {
          c.pulls_sda = (c.sending & (0x80 >> c.bits)) == 0;
        } else {
          release(c);
          c.phase = Phase::SendAck;
        }
        break;
      case Phase::SendAck:
        if (c.master_ack) {
          begin_sending(s, chip);
        } else {
          c.phase = Phase::Idle;  // not acknowledged: the master wants no more
        }
        break;
      case Phase::Idle:
      default:
        // Also whatever a damaged state holds: wait for the next start.
        release(c);
        c.phase = Phase::Idle;
        break;
    }
  }
}

bool sda_line(const BoardState& s) {
  if (!s.pc_sda || s.sda_held_low) return false;
  for (const ConverterState& c : s.chip) {
    if (c.pulls_sda && !c.absent) return false;
  }
  return true;
}

// Brings s.sda to the level the drivers now give it. A change while SCL is high
// is a start (falling) or a stop (rising) condition.
void settle_sda(BoardState& s) {
  const bool now = sda_line(s);
  if (now == (s.sda != 0)) return;
  s.sda = now;
  if (!s.scl) return;
  if (now) {
    on_stop(s);
  } else {
    on_start(s);
  }
  // Both only make the converters let go of SDA. Before a start the line was
  // high, so none was pulling it; at a stop it is high: the level stands.
  s.sda = sda_line(s);
}

// The PC drives new levels. When a single register write moves both lines, data
// is taken to be set up before a rising clock and held past a falling one, as a
// bus master would do it, so such a write never makes a start or stop by itself.
void drive(BoardState& s, bool pc_sda, bool pc_scl) {
  if (pc_scl && !s.scl) {
    s.pc_sda = pc_sda;
    settle_sda(s);
    s.pc_scl = true;
    s.scl = true;
    on_clock_rise(s);
  } else if (!pc_scl && s.scl) {
    s.pc_scl = false;
    s.scl = false;
    on_clock_fall(s);
    s.pc_sda = pc_sda;
    settle_sda(s);
  } else {
    s.pc_scl = pc_scl;
    s.scl = pc_scl;
    s.pc_sda = pc_sda;
    settle_sda(s);
  }
}

void converter_power_on(ConverterState& c) {
  c = ConverterState{};
  c.phase = Phase::Idle;
  c.adc = kAdcPowerOn;
}

}  // namespace

std::int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void power_on(BoardState& s) {
  s.data = 0;
  s.control = kControlPowerOn;
  s.pc_sda = (kControlPowerOn & 0x01) == 0;
  s.pc_scl = (kControlPowerOn & 0x02) == 0;
  s.sda = s.pc_sda;
  s.scl = s.pc_scl;
  s.sda_held_low = false;
  s.starts = 0;
  for (ConverterState& c : s.chip) converter_power_on(c);
  for (int i = 0; i < kInputCount; ++i) {
    s.input[i] = InputState{};
    s.input[i].count = kDefaultInput[i];
    s.input[i].kind = static_cast<std::int32_t>(WaveKind::Constant);
    s.input[i].period_s = Waveform{}.period_s;
    s.input[i].amplitude = 0.0;
    s.input[i].since_ns = 0;
  }
  s.noise = 0x9E3779B97F4A7C15ull;
}

void write_register(BoardState& s, unsigned offset, std::uint8_t value) {
  switch (offset) {
    case kData:
      s.data = value;
      break;
    case kControl:
      s.control = value;
      // The port complements control bits 0 and 1 on their way to the lines.
      drive(s, (value & 0x01) == 0, (value & 0x02) == 0);
      break;
    default:
      break;  // the status register is read-only
  }
}

std::uint8_t read_register(const BoardState& s, unsigned offset) {
  switch (offset) {
    case kData:
      return s.data;
    case kStatus:
      // Busy is wired to SDA; the port complements it into bit 7.
      return static_cast<std::uint8_t>(kStatusIdle | (s.sda ? 0x00 : 0x80));
    case kControl:
      return s.control;
    default:
      return 0xFF;
  }
}

void set_absent(BoardState& s, int chip, bool absent) {
  ConverterState& c = s.chip[chip];
  c.absent = absent;
  // Plugged or unplugged, the chip starts listening afresh at the next start.
  c.phase = Phase::Idle;
  release(c);
  settle_sda(s);
}

void set_sda_held_low(BoardState& s, bool held) {
  s.sda_held_low = held;
  settle_sda(s);
}

Waveform waveform(const InputState& in) {
  Waveform w;
  switch (static_cast<WaveKind>(in.kind)) {
    case WaveKind::Sine:
    case WaveKind::Ramp:
    case WaveKind::Noise:
      w.kind = static_cast<WaveKind>(in.kind);
      break;
    default:
      w.kind = WaveKind::Constant;
      break;
  }
  w.period_s = in.period_s > 1e-6 ? in.period_s : 1e-6;  // also NaN
  w.amplitude = std::isfinite(in.amplitude) ? in.amplitude : 0.0;
  return w;
}

std::uint8_t input_at(BoardState& s, int input, std::int64_t now_ns) {
  const InputState& in = s.input[input];
  if (in.wired) {
    const double level = std::round(wire_level_at(s, input, now_ns));
    return static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
  }
  const Waveform w = waveform(in);
  double shape = 0.0;
  const auto elapsed = static_cast<std::int64_t>(static_cast<std::uint64_t>(now_ns) -
                                                 static_cast<std::uint64_t>(in.since_ns));
  const double t = static_cast<double>(elapsed) * 1e-9 / w.period_s;
  switch (w.kind) {
    case WaveKind::Sine:
      shape = std::sin(2.0 * std::numbers::pi * t);
      break;
    case WaveKind::Ramp:
      shape = 2.0 * (t - std::floor(t)) - 1.0;  // rising saw tooth, -1 to 1
      break;
    case WaveKind::Noise: {
      // xorshift64*: cheap, and good enough to make a chart twitch
      s.noise ^= s.noise >> 12;
      s.noise ^= s.noise << 25;
      s.noise ^= s.noise >> 27;
      const std::uint64_t r = s.noise * 0x2545F4914F6CDD1Dull;
      shape = static_cast<double>(r >> 11) / 9007199254740992.0 * 2.0 - 1.0;
      break;
    }
    default:
      return in.count;
  }
  const double v = std::round(in.count + w.amplitude * shape);
  if (!(v >= 0.0)) return 0;  // also NaN
  return static_cast<std::uint8_t>(std::min(v, 255.0));
}

void set_input(BoardState& s, int input, std::uint8_t count) {
  s.input[input].count = count;
  s.input[input].kind = static_cast<std::int32_t>(WaveKind::Constant);
}

void set_waveform(BoardState& s, int input, const Waveform& wave, std::int64_t now_ns) {
  InputState& in = s.input[input];
  in.kind = static_cast<std::int32_t>(wave.kind);
  in.period_s = wave.period_s;
  in.amplitude = wave.amplitude;
  in.since_ns = now_ns;
}

Wire wire_of(const InputState& in) {
  Wire w;
  w.chip = in.wire_chip & 1;
  w.rc_s = std::isfinite(in.wire_rc_s) && in.wire_rc_s > 0.0 ? in.wire_rc_s : 0.0;
  return w;
}

void connect_wire(BoardState& s, int input, const Wire& wire, std::int64_t now_ns) {
  // The capacitor starts where the input stood, so plugging the wire in makes
  // no jump of its own.
  const std::uint8_t before = input_at(s, input, now_ns);
  InputState& in = s.input[input];
  in.wired = true;
  in.wire_chip = static_cast<std::uint8_t>(wire.chip & 1);
  in.wire_rc_s = wire.rc_s;
  in.wire_level = before;
  in.wire_since_ns = now_ns;
}

void disconnect_wire(BoardState& s, int input) { s.input[input].wired = false; }

}  // namespace korva::sim::model
