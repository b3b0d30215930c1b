#include "korva/forms/date_text.h"

#include <utility>

namespace korva::forms {

namespace {

Clock& clock_in_use() {
  static Clock clock;
  return clock;
}

// Rewrites the unquoted runs of `letter` in a Qt date/time format: `rewrite` gets
// the run's length and returns its replacement.
template <typename Rewrite>
QString rewrite_runs(const QString& format, QChar letter, Rewrite rewrite) {
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    if (c == u'\'') quoted = !quoted;
    if (quoted || c != letter) {
      out += c;
      ++i;
      continue;
    }
    qsizetype run = 0;
    while (i + run < format.size() && format[i + run] == letter) ++run;
    out += rewrite(run);
    i += run;
  }
  return out;
}

// The short date, with a two-digit year widened: a log must tell its years apart.
QString short_date_format(const QLocale& locale) {
  return rewrite_runs(locale.dateFormat(QLocale::ShortFormat), u'y', [](qsizetype run) {
    return run == 2 ? QStringLiteral("yyyy") : QString(run, u'y');
  });
}

// The long time without its time-zone name: a local clock reading, as the
// regional settings' long time shows it.
QString long_time_format(const QLocale& locale) {
  const QString without_zone =
      rewrite_runs(locale.timeFormat(QLocale::LongFormat), u't', [](qsizetype) { return QString(); });
  return without_zone.simplified();
}

}  // namespace

QDateTime now() {
  const Clock& clock = clock_in_use();
  return clock ? clock() : QDateTime::currentDateTime();
}

void set_clock(Clock clock) { clock_in_use() = std::move(clock); }

QString general_date(const QDateTime& when, const QLocale& locale) {
  const QString date = locale.toString(when.date(), short_date_format(locale));
  // Midnight to the second, as the time text shows it: 00:00:00.250 is midnight too.
  const QTime time = when.time();
  if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) return date;
  return date + u' ' + locale.toString(when.time(), long_time_format(locale));
}

}  // namespace korva::forms
