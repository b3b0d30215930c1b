#include "korva/labs/temperature/sampling.h"

#include <new>

#include "korva/automation/runtime_error.h"
#include "korva/forms/date_text.h"
#include "korva/forms/interval.h"
#include "korva/labs/tell_error.h"

namespace korva::labs {

using automation::RuntimeError;

// Stop always stops: an interval typed meanwhile that the timer cannot take is
// left unused, and told by the next Start, which then does not start.
void TemperatureSampler::toggle() {
  if (c_.timer.enabled())
    take_typed_interval();
  else if (!apply_interval())
    return;
  toggle_timer(c_.timer, c_.start, c_.captions);
}

void TemperatureSampler::tick() {
  if (!sample()) recover_full_log();
}

void TemperatureSampler::tick_dropping_errors() {
  bool appended = true;
  try {
    appended = sample();
  } catch (const std::bad_alloc&) {
    appended = false;  // no memory for the longer text: the log is as full as it gets
  } catch (const std::exception&) {
    // Dropped: a reading that fails now may succeed at the next tick.
  }
  if (!appended) recover_full_log();
}

// Steps 1 to 3 of the toggle: the typed seconds, in milliseconds, onto the timer.
// Raises the error of an interval that overflows or that the timer refuses.
void TemperatureSampler::set_typed_interval() { c_.timer.set_interval(forms::interval_ms(c_.interval.text())); }

// The same, untold: false when refused, and the timer keeps its interval.
bool TemperatureSampler::take_typed_interval() {
  try {
    set_typed_interval();
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

// The same, telling a refused interval: false then, and the timer is as it was.
bool TemperatureSampler::apply_interval() {
  const QString typed = c_.interval.text();
  try {
    set_typed_interval();
    return true;
  } catch (const RuntimeError& e) {
    tell_error(c_.form.program(), e,
               QStringLiteral("The interval \"%1\" cannot be used, so the timer is left as it "
                              "was. Type the interval in seconds, from 0 to 2147483.647.")
                   .arg(typed));
    return false;
  }
}

bool TemperatureSampler::sample() {
  const int count = c_.form.Korva1.Ch_Temp();
  c_.bar.set_value(static_cast<float>(count));
  return append_log_unless_full(c_.log, log_entry(forms::now(), count));
}

// The log box is full: the interval goes onto the timer as a click of the start
// button would put it, then the full-log stop. The timer stops even when the
// interval box holds an interval it cannot take, so that a full log never keeps the
// timer ticking; that interval is left unused and untold here (the next click of
// the start button tells it), so the full log is the one message.
void TemperatureSampler::recover_full_log() {
  take_typed_interval();  // refused, the timer keeps its interval and stops all the same
  stop_for_full_log(c_.timer, c_.start, c_.form.program(), c_.captions);
}

QString log_entry(const QDateTime& when, int count) {
  return forms::general_date(when) + QStringLiteral(" = ") + number_text(count);
}

}  // namespace korva::labs
