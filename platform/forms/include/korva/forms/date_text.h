// The current local date and time, and its text in the locale's general date form.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

namespace korva::forms {

// The local date and time now, from the clock in use (the system clock unless a
// test has set another).
QDateTime now();

// Replaces the clock that now() reads; an empty function brings back the system
// clock. For tests that need a fixed time.
using Clock = std::function<QDateTime()>;
void set_clock(Clock clock);

// The general date form: the locale's short date with a four-digit year, a blank,
// then the locale's long time without a time-zone name ("12/21/2024 2:05:03 PM"
// in English (United States), "21.12.2024 14:05:03" in German); the date alone
// when the time is midnight to the second (milliseconds are not shown, and do
// not count).
QString general_date(const QDateTime& when, const QLocale& locale = QLocale::system());

}  // namespace korva::forms
