#include "fake_port.h"

#include <array>
#include <cstdio>
#include <deque>
#include <map>

#include <korva/portio.h>

namespace korva::fakeio {

namespace {

struct Port {
  std::array<std::uint8_t, 0x10000> registers{};
  std::map<std::uint16_t, std::deque<std::uint8_t>> scripts;
  std::vector<Access> log;
  int depth = 0;
  std::vector<int> depths;
};

Port& port() {
  static Port instance;
  return instance;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Access& access) {
  char text[32];
  std::snprintf(text, sizeof text, "%s 0x%04X 0x%02X", access.write ? "write" : "read ", access.address,
                access.value);
  return out << text;
}

// The operation depth is the driver's, not the port's: it outlives a reset.
void reset() {
  const int depth = port().depth;
  port() = Port{};
  port().depth = depth;
}

void set_register(std::uint16_t address, std::uint8_t value) { port().registers[address] = value; }

void script_reads(std::uint16_t address, const std::vector<std::uint8_t>& values) {
  auto& script = port().scripts[address];
  script.insert(script.end(), values.begin(), values.end());
}

const std::vector<Access>& log() { return port().log; }

int depth() { return port().depth; }

const std::vector<int>& depths() { return port().depths; }

}  // namespace korva::fakeio

extern "C" void PortOut(uint16_t address, uint8_t value) {
  auto& p = korva::fakeio::port();
  p.registers[address] = value;
  p.log.push_back(korva::fakeio::Write(address, value));
  p.depths.push_back(p.depth);
}

extern "C" uint8_t PortIn(uint16_t address) {
  auto& p = korva::fakeio::port();
  std::uint8_t value = p.registers[address];
  if (auto it = p.scripts.find(address); it != p.scripts.end() && !it->second.empty()) {
    value = it->second.front();
    it->second.pop_front();
  }
  p.log.push_back(korva::fakeio::Read(address, value));
  p.depths.push_back(p.depth);
  return value;
}

extern "C" void korva_bus_begin(void) { ++korva::fakeio::port().depth; }

extern "C" void korva_bus_end(void) { --korva::fakeio::port().depth; }
