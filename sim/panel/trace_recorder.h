// "Record trace": the bus lines of the virtual board written to a VCD file for
// PulseView or sigrok-cli, while any program drives the board. The board logs the
// lines after every port access (Board::line_log); the recorder takes what is new
// at each poll and writes it, one time step per access, as `korvasim run --trace`
// does for a single program.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "korva/sim/board.h"
#include "korva/sim/vcd_trace.h"

namespace korva::panel {

class TraceRecorder {
 public:
  explicit TraceRecorder(korva::sim::Board& board);
  ~TraceRecorder();  // stops
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  // Creates or truncates `path` and writes the header with the lines as they are
  // now; accesses from then on go into it at each poll(). False, with the reason in
  // `error`, when the file cannot be written.
  bool start(const QString& path, QString* error);
  // Writes the accesses made since the last poll. A write that fails (a full disk)
  // ends the writing: error() says why, and running() stays true until stop().
  void poll();
  // Writes what is left and closes the file.
  void stop();
  // The errno of the first write, flush or close of the file that failed; 0 while
  // the trace is whole.
  int error() const { return error_; }
  bool running() const { return trace_ != nullptr; }

  QString path() const { return path_; }
  std::uint64_t accesses() const { return accesses_; }
  // Accesses the board no longer held when the recorder came to them: the bus was
  // busier between two polls than the board's log is long.
  std::uint64_t lost() const { return lost_; }

 private:
  korva::sim::Board& board_;
  QString path_;
  std::unique_ptr<korva::sim::VcdTrace> trace_;
  std::uint64_t next_ = 0;  // number of the next access to write
  std::uint64_t accesses_ = 0;
  std::uint64_t lost_ = 0;
  int error_ = 0;
};

}  // namespace korva::panel
