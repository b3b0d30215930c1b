// The sampling core of the three temperature programs (temp_monitor, temp_logger,
// temp_logger_files): the interval toggle of the start button, the sampling tick
// and the log box's full-log recovery. The save of the log and the way a recovered
// error is told are the lab frame's (korva/labs/log_file.h, korva/labs/tell_error.h).
#pragma once

#include <QDateTime>
#include <QString>

#include "korva/forms/command_button.h"
#include "korva/forms/progress_bar.h"
#include "korva/forms/text_box.h"
#include "korva/forms/timer.h"
#include "korva/labs/lab_form.h"
#include "korva/labs/patterns.h"

namespace korva::labs {

class TemperatureSampler {
 public:
  // The controls of the window that the core works on.
  struct Controls {
    LabForm& form;
    forms::Timer& timer;
    forms::CommandButton& start;
    forms::TextBox& interval;  // seconds, as typed
    forms::TextBox& log;
    forms::ProgressBar& bar;
    ToggleCaptions captions = {};  // Start and Stop unless the window says otherwise
  };

  explicit TemperatureSampler(const Controls& controls) : c_(controls) {}

  // Click of the start button: the timer takes the interval typed in seconds, then
  // the start/stop toggle. Starting, an interval that overflows or that the timer
  // refuses is told in a message box, and the timer, its interval and the caption
  // stay as they were. Stopping always stops: such an interval is left unused,
  // untold until the next start.
  void toggle();

  // The timer's tick: one reading of Ch_Temp onto the bar and one entry onto the
  // log. When the log box can take no more, the full-log recovery runs instead of
  // the append. Any other error passes on to the caller.
  void tick();

  // The tick of temp_logger_files: as tick(), but any other error of the reading,
  // the bar or the log is dropped without a word and the timer keeps running.
  void tick_dropping_errors();

 private:
  void set_typed_interval();
  bool take_typed_interval();
  bool apply_interval();
  bool sample();
  void recover_full_log();

  Controls c_;
};

// The log entry of one reading: time stamp, " = ", the count in decimal.
QString log_entry(const QDateTime& when, int count);

}  // namespace korva::labs
