#include "trace_recorder.h"

namespace korva::panel {

TraceRecorder::TraceRecorder(korva::sim::Board& board) : board_(board) {}
TraceRecorder::~TraceRecorder() { stop(); }

bool TraceRecorder::start(const QString& path, QString* error) {
  path_ = path;
  (void)error;
  return false;
}

void TraceRecorder::poll() {}
void TraceRecorder::stop() {}

}  // namespace korva::panel
