// A trace of the bus lines as a Value Change Dump: the signals SCL and SDA, one
// time step (1 us, about what a port access takes on a real parallel port) per
// port access. PulseView opens it; sigrok's I2C decoder reads the transfers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "korva/sim/board.h"

namespace korva::sim {

class VcdTrace {
 public:
  // Creates or truncates `path` and writes the header with the lines as they are
  // now. Throws std::system_error when the file cannot be written.
  VcdTrace(const std::string& path, std::uint16_t port, BusLines now);

  // The trace of one program among several that share the file: the first to
  // call this while `path` is empty takes it and keeps it (under a lock of the
  // file) until the trace is closed; every later caller, or one that finds the
  // file already written, gets nullptr. Throws std::system_error when the file
  // cannot be opened.
  static std::unique_ptr<VcdTrace> claim(const std::string& path, std::uint16_t port, BusLines now);

  ~VcdTrace();  // ends the last time step and closes the file
  VcdTrace(const VcdTrace&) = delete;
  VcdTrace& operator=(const VcdTrace&) = delete;

  // One port access, with the lines as it left them. At each start and stop
  // condition what has been recorded goes out to the file, so a program that is
  // killed leaves every transaction it began before its last condition whole.
  void record(BusLines after);
  void flush();

 private:
  VcdTrace(std::FILE* file, std::uint16_t port, BusLines now);
  void stamp(std::uint64_t time);  // a time step, written once

  std::FILE* file_ = nullptr;
  std::uint64_t time_ = 0;
  std::uint64_t stamped_ = 0;  // the last time step written (the header writes #0)
  BusLines last_;
};

}  // namespace korva::sim
