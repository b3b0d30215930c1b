// "Record trace": the bus lines of the virtual board written to a VCD file, as a
// logic analyser on SDA and SCL would record them, for PulseView or sigrok-cli.
#pragma once

#include <QString>
#include <cstdint>

#include "korva/sim/board.h"

namespace korva::panel {

class TraceRecorder {
 public:
  explicit TraceRecorder(korva::sim::Board& board);
  ~TraceRecorder();
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  // Opens `path` and writes the header and the lines as they are now; false, with
  // the reason in `error`, when the file cannot be written.
  bool start(const QString& path, QString* error);
  // Writes the line changes since the last poll.
  void poll();
  // Writes what is left and closes the file.
  void stop();

  QString path() const { return path_; }
  std::uint64_t changes() const { return changes_; }

 private:
  korva::sim::Board& board_;
  QString path_;
  std::uint64_t changes_ = 0;
};

}  // namespace korva::panel
