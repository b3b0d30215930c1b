#include "trace_recorder.h"

#include <limits>
#include <system_error>

namespace korva::panel {

TraceRecorder::TraceRecorder(korva::sim::Board& board) : board_(board) {}

TraceRecorder::~TraceRecorder() { stop(); }

bool TraceRecorder::start(const QString& path, QString* error) {
  stop();
  path_ = path;
  accesses_ = 0;
  lost_ = 0;
  error_ = 0;
  // Asking past the end gives the number of the next access and no lines.
  next_ = board_.line_log(std::numeric_limits<std::uint64_t>::max()).first;
  try {
    trace_ = std::make_unique<korva::sim::VcdTrace>(path.toStdString(), board_.port(), board_.lines());
  } catch (const std::system_error& e) {
    if (error) *error = QString::fromLocal8Bit(e.what());
    return false;
  }
  return true;
}

void TraceRecorder::poll() {
  if (!trace_) return;
  const korva::sim::Board::LineLog log = board_.line_log(next_);
  // (A board made anew numbers its accesses from 0 again; its log then starts
  // below next_, and the recorder simply follows it.)
  if (log.first > next_) lost_ += log.first - next_;
  for (const korva::sim::BusLines& lines : log.lines) trace_->record(lines);
  accesses_ += log.lines.size();
  next_ = log.first + log.lines.size();
  trace_->flush();
  if (error_ == 0) error_ = trace_->error();
}

void TraceRecorder::stop() {
  if (!trace_) return;
  poll();
  if (const int closed = trace_->finish(); error_ == 0) error_ = closed;
  trace_.reset();
}

}  // namespace korva::panel
