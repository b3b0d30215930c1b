#include "korva/recorder/numbers.h"

#include <algorithm>
#include <cmath>

namespace korva::recorder {

namespace {

// Drops the zeros at the end of a number's decimals, and its decimal sign when
// nothing follows it ("10.000" is "10", "0.50" is "0.5"); an exponent stays.
QString trimmed(QString text, const QLocale& locale) {
  const QString point = locale.decimalPoint();
  const QString exponent = locale.exponential();
  qsizetype end = text.indexOf(exponent, 0, Qt::CaseInsensitive);
  if (end < 0) end = text.size();
  const qsizetype at = text.indexOf(point);
  if (at < 0 || at > end) return text;
  qsizetype cut = end;
  const QString zero = locale.zeroDigit();
  while (cut > at + point.size() && text.mid(cut - zero.size(), zero.size()) == zero) cut -= zero.size();
  if (cut == at + point.size()) cut = at;
  return text.left(cut) + text.mid(end);
}

}  // namespace

QString significant(double value, int digits, const QLocale& locale) {
  if (!std::isfinite(value)) return locale.toString(value);
  digits = std::clamp(digits, 1, 17);
  if (value == 0) return locale.toString(0);
  const int power = static_cast<int>(std::floor(std::log10(std::abs(value))));
  if (power >= 7 || power < -4) return trimmed(locale.toString(value, 'e', digits - 1), locale);
  const QString text = trimmed(locale.toString(value, 'f', std::max(0, digits - 1 - power)), locale);
  return text == locale.negativeSign() + locale.toString(0) ? locale.toString(0) : text;
}

int decimals_for(double step) {
  step = std::abs(step);
  if (!std::isfinite(step) || step <= 0) return 0;
  // A step within two per cent under a power of ten is that power: a run at 1,000
  // a second whose times were taken a little late has a mean interval of
  // 0.000999 s, 3 decimals.
  return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 0.01)), 0, 9);
}

QString fixed(double value, int decimals, const QLocale& locale) {
  if (!std::isfinite(value)) return locale.toString(value);
  decimals = std::clamp(decimals, 0, 17);
  // Whatever rounds to zero is written without its sign.
  if (std::abs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
  return locale.toString(value, 'f', decimals);
}

QString plain(double value, int decimals, const QLocale& locale) {
  return trimmed(fixed(value, decimals, locale), locale);
}

}  // namespace korva::recorder
