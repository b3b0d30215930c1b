// A piece of work with the board in progress: a recording, a sweep, a reading of
// the inputs or an output write, each a session of the capture library on a
// thread of its own. The session hands its blocks over; the window's thread takes
// them into a run at each frame, and is told of the end by a queued call. The
// window never waits for the bus.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "korva/capture/session.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

class Acquisition : public QObject, private capture::Listener {
  Q_OBJECT

 public:
  // The samples of a capture go into the run; the run's columns are the
  // capture's inputs, in that order.
  explicit Acquisition(capture::Settings settings, QObject* parent = nullptr);
  // A sweep: one sample a step, its columns the value set, then the inputs, at
  // the step's number times the settle time.
  explicit Acquisition(capture::SweepSettings settings, QObject* parent = nullptr);
  // One reading of the inputs, one sample.
  explicit Acquisition(capture::ScanSettings settings, QObject* parent = nullptr);
  // The outputs written: no sample.
  explicit Acquisition(capture::WriteSettings settings, QObject* parent = nullptr);
  // Stops the session and waits for its thread.
  ~Acquisition() override;
  Q_DISABLE_COPY_MOVE(Acquisition)

  void start();
  // Asks the session to end (within a few milliseconds, in a settle time too);
  // finished() follows.
  void stop();
  bool running() const { return running_; }

  // Moves the samples that came since the last call into `run` (and tells how
  // many); grid points missed and blocks with a converter that did not answer
  // are counted. With the first samples, the run's start becomes the wall clock
  // of its time 0 (the first sample, or a capture's trigger).
  std::size_t take_into(Run& run);
  std::uint64_t missed() const { return missed_; }
  // Samples a second of the capture's grid (0: the bus's pace, no grid, a sweep).
  double rate() const { return rate_; }
  bool no_answer() const { return no_answer_; }

 signals:
  // The session ended: `error` is empty when it ended as asked.
  void finished(const QString& error);

 private:
  Acquisition(std::unique_ptr<capture::Session> session, std::size_t width, double rate, double step_s,
              QObject* parent);
  // On the session's thread.
  void block(const capture::Block& block) override;
  void ended(const capture::Summary& summary, const std::exception_ptr& error) override;

  std::unique_ptr<capture::Session> session_;
  std::size_t width_;  // counts a sample
  double rate_;
  double step_s_;  // a sweep's settle time; negative for a capture
  bool running_ = false;

  std::mutex mutex_;  // guards what follows, up to missed_
  std::vector<double> times_;
  std::vector<std::uint8_t> counts_;
  std::uint64_t missed_waiting_ = 0;
  bool no_answer_waiting_ = false;
  std::string started_;  // the wall clock of time 0, once the first block came
  bool start_given_ = false;

  std::uint64_t missed_ = 0;
  bool no_answer_ = false;
};

}  // namespace korva::recorder
