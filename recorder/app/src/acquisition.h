// A recording in progress: a capture session of the capture library, on its own
// thread, whose blocks this listener hands to the window's thread, which takes
// them into the run at each frame. The window never waits for the bus.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "korva/capture/capture.h"
#include "korva/capture/session.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

class Acquisition : public QObject, private capture::Listener {
  Q_OBJECT

 public:
  // The samples of `settings` go into the run; the run's columns are the
  // capture's inputs, in that order.
  // The settings are checked now, on the window's thread (RuntimeError 5, 380).
  explicit Acquisition(capture::Settings settings, QObject* parent = nullptr);
  // Stops the session and waits for its thread.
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
  // On the session's thread.
  void block(const capture::Block& block) override;
  void ended(const capture::Summary& summary, const std::exception_ptr& error) override;

  capture::Settings settings_;
  std::unique_ptr<capture::Session> session_;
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
