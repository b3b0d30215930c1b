// A recording in progress: the capture runs on a thread of its own, through the
// capture library, and hands its blocks to the window's thread, which takes them
// into the run at each frame. The window never waits for the bus.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "korva/capture/capture.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

class Acquisition : public QObject {
  Q_OBJECT

 public:
  // The samples of `settings` go into the run; the run's columns are the
  // capture's inputs, in that order.
  explicit Acquisition(capture::Settings settings, QObject* parent = nullptr);
  ~Acquisition() override;
  Q_DISABLE_COPY_MOVE(Acquisition)

  void start();
  // Asks the capture to end after the read in progress; finished() follows.
  void stop();
  bool running() const { return running_; }

  // Moves the samples that came since the last call into `run` (and tells how
  // many); grid points missed and blocks with a converter that did not answer
  // are counted.
  std::size_t take_into(Run& run);
  std::uint64_t missed() const { return missed_; }
  // Samples a second of the capture's grid (0: the bus's pace, no grid).
  double rate() const { return settings_.rate; }
  bool no_answer() const { return no_answer_; }

 signals:
  // The capture ended: `error` is empty when it ended as asked.
  void finished(const QString& error);

 private:
  void work();

  capture::Settings settings_;
  std::optional<capture::Capture> capture_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  bool running_ = false;

  std::mutex mutex_;  // guards the three below
  std::vector<double> times_;
  std::vector<std::uint8_t> counts_;
  std::uint64_t missed_waiting_ = 0;
  bool no_answer_waiting_ = false;

  std::uint64_t missed_ = 0;
  bool no_answer_ = false;
};

}  // namespace korva::recorder
