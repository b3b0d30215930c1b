// What the lab programs share, each rule once: the start/stop toggle, the log
// append with its full-log stop, the volts conversion and how numbers become text.
#pragma once

#include <QString>

#include "korva/board/facts.h"
#include "korva/forms/command_button.h"
#include "korva/forms/text_box.h"
#include "korva/forms/timer.h"

namespace korva::labs {

// Start/stop toggle. The button names what the next click will do; the timer's
// state is the only state. Switching the timer on starts a full interval, so the
// first tick comes one interval after the click.
struct ToggleCaptions {
  QString start = QStringLiteral("&Start");
  QString stop = QStringLiteral("&Stop");
};
void toggle_timer(forms::Timer& timer, forms::CommandButton& button,
                  const ToggleCaptions& captions = {});

// Log append: the box's text, then "\r\n", then `entry`, so a box that starts empty
// gets an empty first line and the text never ends with a line break; then the
// selection runs over the whole text, which brings the newest entry into view.
// Raises run-time error 7 when the box cannot take the longer text (the text stays).
void append_log(forms::TextBox& log, const QString& entry);

// The recovery from a full log box: append_log() unless the box is full; then the
// entry is dropped and the result is false.
bool append_log_unless_full(forms::TextBox& log, const QString& entry);

// Tells the user the log box is full: "Data Full. Please save data and delete data
// in textbox.", OK only, no icon, titled with the program's title.
inline constexpr char kDataFullMessage[] =
    "Data Full. Please save data and delete data in textbox.";
void tell_log_full(const QString& program);

// The full-log stop of a logging program: the timer stops as its start/stop button
// would stop it (a timer already stopped stays so), then tell_log_full().
void stop_for_full_log(forms::Timer& timer, forms::CommandButton& button, const QString& program,
                       const ToggleCaptions& captions = {});

// Volts from a count at 51.2 counts per volt (256 steps over 5 V), in double
// precision and unrounded: 0 gives 0, 128 gives 2.5, 255 gives 4.98046875.
inline constexpr double kCountsPerVolt = korva::board::kCountsPerVolt;
inline double volts(int count) { return static_cast<double>(count) / kCountsPerVolt; }

// Number to text. A byte or 16-bit count: its decimal digits, no sign for positive
// values, no padding. A double: rounded to 15 significant digits, trailing zeros and
// a trailing separator dropped, with the decimal separator of the user's regional
// settings (LC_NUMERIC); exponent form ("1E+20") only far outside the values the
// programs show.
QString number_text(int count);
QString number_text(double value);

}  // namespace korva::labs
