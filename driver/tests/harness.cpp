#include "harness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace korva::drivertest {

namespace {

template <typename F>
void Bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  if (function == nullptr) ADD_FAILURE() << "libKorva_i2c.so does not export " << name;
}

Driver Load() {
  Driver d{};
  void* library = dlopen(KORVA_I2C_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    ADD_FAILURE() << "cannot load " << KORVA_I2C_PATH << ": " << dlerror();
    return d;
  }
#define KORVA_BIND(name) Bind(library, #name, d.name)
  KORVA_BIND(KORVA_Version);
  KORVA_BIND(AD_Last);
  KORVA_BIND(AD_Next);
  KORVA_BIND(AD_Read);
  KORVA_BIND(DA_Next);
  KORVA_BIND(DA_Write);
  KORVA_BIND(KORVA_Read);
  KORVA_BIND(KORVA_Write);
  KORVA_BIND(KORVA_Check);
  KORVA_BIND(SLAVE_ACK);
  KORVA_BIND(I2C_Stop);
  KORVA_BIND(I2C_Start);
  KORVA_BIND(I2C_WriteByte);
  KORVA_BIND(I2C_ReadByte);
  KORVA_BIND(I2C_MACK);
  KORVA_BIND(I2C_ACK);
  KORVA_BIND(Inp32);
  KORVA_BIND(Out32);
  KORVA_BIND(AD_Block);
#undef KORVA_BIND
  return d;
}

std::string Repeat(const std::string& words, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += words;
  return all;
}

}  // namespace

const Driver& driver() {
  static const Driver loaded = Load();
  return loaded;
}

const std::string kStart = "D1 C1 D0 C0 ";
const std::string kStop = "D0 C1 D1 ";
const std::string kSlaveAck = "D1 C1 S C0 ";
const std::string kNack = "D1 C1 C0 ";
const std::string kMack = "D0 C1 C0 D1 ";
const std::string kReadByte = Repeat("D1 C1 S C0 ", 8);

std::string WriteByteSteps(std::uint8_t data) {
  std::string steps;
  for (int bit = 7; bit >= 0; --bit) steps += (data >> bit) & 1 ? "D1 C1 C0 " : "D0 C1 C0 ";
  return steps;
}

Trace Expected(std::string_view steps, std::uint8_t control, const std::vector<std::uint8_t>& status,
               std::uint16_t base) {
  Trace trace;
  std::size_t sample = 0;
  std::istringstream words{std::string(steps)};
  std::string word;
  while (words >> word) {
    if (word == "S") {
      const std::uint8_t value = sample < status.size() ? status[sample] : 0;
      ++sample;
      trace.push_back(fakeio::Read(static_cast<std::uint16_t>(base + 1), value));
      continue;
    }
    const std::uint8_t mask = word[0] == 'D' ? 0x01 : 0x02;
    const bool level = word[1] == '1';
    trace.push_back(fakeio::Read(static_cast<std::uint16_t>(base + 2), control));
    control = static_cast<std::uint8_t>(level ? control & ~mask : control | mask);
    trace.push_back(fakeio::Write(static_cast<std::uint16_t>(base + 2), control));
  }
  return trace;
}

SlaveScript& SlaveScript::ack() {
  status_.push_back(0x80);
  return *this;
}

SlaveScript& SlaveScript::nack() {
  status_.push_back(0x00);
  return *this;
}

SlaveScript& SlaveScript::byte(std::uint8_t value) {
  for (int bit = 7; bit >= 0; --bit) status_.push_back((value >> bit) & 1 ? 0x00 : 0x80);
  return *this;
}

void SlaveScript::serve(std::uint16_t base) const {
  fakeio::script_reads(static_cast<std::uint16_t>(base + 1), status_);
}

Decoded Decode(const Trace& trace, std::uint8_t initial_control, std::uint16_t base) {
  Decoded out;
  std::vector<std::string> events;
  int pc_sda = (initial_control & 0x01) ? 0 : 1;
  int scl = (initial_control & 0x02) ? 0 : 1;
  bool slave_low = false;  // seen pulling SDA low during this clock-high phase
  bool condition = false;  // a start or stop happened during this clock-high phase
  bool in_transfer = false;
  int bits = 0;
  unsigned byte = 0;
  auto wire = [&] { return pc_sda && !slave_low ? 1 : 0; };

  for (const Access& access : trace) {
    if (access.address == base + 1 && !access.write) {
      if (scl == 1 && (access.value & 0x80)) slave_low = true;
      continue;
    }
    if (access.address != base + 2 || !access.write) continue;
    const int new_sda = (access.value & 0x01) ? 0 : 1;
    const int new_scl = (access.value & 0x02) ? 0 : 1;
    if (scl == 1 && new_scl == 1 && new_sda != pc_sda) {
      const int before = wire();
      pc_sda = new_sda;
      const int after = wire();
      if (before == 1 && after == 0) {
        events.push_back("S");
        in_transfer = true;
        bits = 0;
        byte = 0;
        condition = true;
      } else if (before == 0 && after == 1) {
        events.push_back("P");
        in_transfer = false;
        condition = true;
      }
    }
    pc_sda = new_sda;
    if (scl == 1 && new_scl == 0) {  // the bit of this clock is what SDA showed
      if (!condition) {
        if (!in_transfer) {
          events.push_back("?");
        } else if (bits < 8) {
          byte = (byte << 1) | static_cast<unsigned>(wire());
          if (++bits == 8) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", byte);
            events.push_back(hex);
          }
        } else {
          events.push_back(wire() ? "N" : "A");
          bits = 0;
          byte = 0;
        }
      }
      slave_low = false;
      condition = false;
    }
    if (scl == 0 && new_scl == 1) condition = false;
    scl = new_scl;
  }
  for (const std::string& event : events) out.events += (out.events.empty() ? "" : " ") + event;
  out.sda = wire();
  out.scl = scl;
  return out;
}

}  // namespace korva::drivertest
