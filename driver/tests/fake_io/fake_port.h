// A recording port-I/O service for the driver's tests, built as its own libio.so.
// A test that links it has this libio.so loaded before the driver, so the dynamic
// loader binds the driver's PortOut/PortIn here.
//
// The fake keeps one byte per I/O address (0 until written or set): a write
// stores it, a read returns it, unless values were scripted for that address,
// which the next reads return first, one each. Every access is recorded in order,
// with the depth of the operation bounds it was made in.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace korva::fakeio {

struct Access {
  std::uint16_t address = 0;
  bool write = false;
  std::uint8_t value = 0;  // written, or returned by the read

  bool operator==(const Access&) const = default;
};

inline Access Read(std::uint16_t address, std::uint8_t value) { return {address, false, value}; }
inline Access Write(std::uint16_t address, std::uint8_t value) { return {address, true, value}; }

std::ostream& operator<<(std::ostream& out, const Access& access);

// Forgets every access, register value and script.
void reset();
// The value every later read of the address returns (until written or scripted).
void set_register(std::uint16_t address, std::uint8_t value);
// Values the next reads of the address return, in order, before the stored one.
void script_reads(std::uint16_t address, const std::vector<std::uint8_t>& values);
// Every access since the last reset, in order.
const std::vector<Access>& log();

// The operation bounds (korva/bus_operation.h): how deeply they are nested now,
// and how deeply they were at each access of log(), in the same order.
int depth();
const std::vector<int>& depths();

}  // namespace korva::fakeio
