// The board as the server sees it: a paced capture session of the inputs,
// whose blocks this listener keeps until the server's next frame takes them,
// and the outputs written by sessions of their own, one at a time, the newest
// value waiting while one is on the bus.
//
// A capture that ends with an error (the board unplugged, its port gone) is
// told and started again two seconds later; the times of the samples run on
// across such a new start, from the feed's own start.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "korva/capture/session.h"

namespace korva::serve {

class BoardFeed : public QObject, private capture::Listener {
  Q_OBJECT

 public:
  BoardFeed(std::uint16_t port, std::vector<int> inputs, double rate, QObject* parent = nullptr);
  ~BoardFeed() override;
  Q_DISABLE_COPY_MOVE(BoardFeed)

  const std::vector<int>& inputs() const { return inputs_; }
  double rate() const { return rate_; }

  // Starts the capture (its session's thread reads the board).
  void start();

  // The samples since the last call, times in seconds from the feed's start
  // (appended to `t`, `counts`: t.size() x inputs().size()); the grid points
  // missed are added to the count missed().
  void take(std::vector<double>& t, std::vector<std::uint8_t>& counts);
  std::uint64_t missed() const { return missed_; }

  // Sets output 0 (out1) or 1 (out2) to `value` counts: now, or once the
  // write on the bus has ended, only the newest value of each output.
  void write_output(int output, std::uint8_t value);
  // The value last written to each output, when one was.
  std::optional<int> output(int output) const { return outputs_[static_cast<std::size_t>(output)]; }

 signals:
  // The capture ended with an error (and starts again soon), or runs again.
  void capture_failed(const QString& text);
  void capture_running();
  // An output was written, or could not be.
  void output_written(int output, int value);
  void output_failed(int output, const QString& text);

 private:
  class Writer;
  void block(const capture::Block& block) override;
  void ended(const capture::Summary& summary, const std::exception_ptr& error) override;
  void start_capture();
  void capture_ended(const QString& error);
  void next_write();
  void write_ended(int output, int value, const QString& error);

  std::uint16_t port_;
  std::vector<int> inputs_;
  double rate_;
  QTimer restart_;
  std::uint64_t missed_ = 0;
  std::unique_ptr<capture::Session> capture_;
  double offset_ = 0.0;  // the capture's start, in seconds from the feed's
  std::int64_t started_ns_ = 0;
  bool failed_ = false;

  std::mutex mutex_;  // guards the samples waiting and missed_waiting_, shared with the session's thread
  std::vector<double> t_waiting_;
  std::vector<std::uint8_t> counts_waiting_;
  std::uint64_t missed_waiting_ = 0;

  std::unique_ptr<Writer> writer_;
  std::array<std::optional<int>, 2> wanted_;
  std::array<std::optional<int>, 2> outputs_;
};

}  // namespace korva::serve
