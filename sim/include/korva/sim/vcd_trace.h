// A trace of the bus lines as a Value Change Dump: the signals SCL and SDA, one
// time step (1 us, about what a port access takes on a real parallel port) per
// port access. PulseView opens it; sigrok's I2C decoder reads the transfers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "korva/sim/board.h"

namespace korva::sim {

// A name that a trace is never written to: a symbolic link (ELOOP), or a folder,
// a device or a pipe (EINVAL). what() names the path and says what to do.
class TraceRefused : public std::system_error {
 public:
  TraceRefused(int code, std::string message);
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Opens `path` for writing a trace, without truncating it: a new name is created
// (0666 less the umask), an existing regular file is taken. A symbolic link is
// never followed (another user may have left it in a shared folder, aimed at one
// of the caller's files), and a folder, a device or a pipe is refused
// (TraceRefused). Returns the descriptor; throws std::system_error naming the
// path when it cannot be opened.
int open_trace_file(const std::string& path);

class VcdTrace {
 public:
  // Creates or truncates `path` (open_trace_file) and writes the header with the
  // lines as they are now. Throws std::system_error when the file cannot be written.
  VcdTrace(const std::string& path, std::uint16_t port, BusLines now);

  // The trace of one program among several that share the file: the first to
  // call this while `path` is empty takes it and keeps it (under a lock of the
  // file) until the trace is closed; every later caller, or one that finds the
  // file already written, gets nullptr. Throws std::system_error when the file
  // cannot be opened (open_trace_file).
  static std::unique_ptr<VcdTrace> claim(const std::string& path, std::uint16_t port, BusLines now);

  ~VcdTrace();  // finish()
  VcdTrace(const VcdTrace&) = delete;
  VcdTrace& operator=(const VcdTrace&) = delete;

  // One port access, with the lines as it left them. At each start and stop
  // condition what has been recorded goes out to the file, so a program that is
  // killed leaves every transaction it began before its last condition whole.
  // A write that fails (a full disk) stops the trace: nothing more is written,
  // and error() says why.
  void record(BusLines after);
  void flush();

  // Ends the last time step and closes the file; the errno of the first write,
  // flush or close that failed, or 0 for a trace that is whole. Once only.
  int finish();
  int error() const { return error_; }

 private:
  VcdTrace(std::FILE* file, std::uint16_t port, BusLines now);
  void stamp(std::uint64_t time);  // a time step, written once
  void flush_checked();

  std::FILE* file_ = nullptr;
  std::uint64_t time_ = 0;
  std::uint64_t stamped_ = 0;  // the last time step written (the header writes #0)
  BusLines last_;
  int error_ = 0;
};

}  // namespace korva::sim
