// Number formatting with any value and any format string, under a point and a
// comma locale: the literal text around the number part comes through unchanged,
// the number shows at least the forced digits and at most the placeholders after
// the point, it is the value rounded to those places, and a minus sign stands only
// before a number that is not zero. The volts format "0.0### V" is checked on
// every value as well.
//
// Input: the value's text (read by strtod: "4.98046875", "-1e300", "nan"), a line
// break, then the format.
#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <string>

#include "check.h"
#include "korva/forms/number_format.h"

using korva::forms::format_number;
using korva::fuzz::printable;

namespace {

bool is_number_char(QChar c) { return c == u'0' || c == u'#' || c == u'.'; }

// What the format asks of the number part, read from its placeholders.
struct Asked {
  qsizetype begin = 0, end = 0;  // the number part
  bool point = false;
  int int_min = 0, frac_min = 0, frac_max = 0;
};

Asked asked(const QString& format) {
  Asked a;
  while (a.begin < format.size() && !is_number_char(format[a.begin])) ++a.begin;
  a.end = a.begin;
  while (a.end < format.size() && is_number_char(format[a.end])) ++a.end;
  int frac_seen = 0;
  for (qsizetype i = a.begin; i < a.end; ++i) {
    if (format[i] == u'.') {
      a.point = true;
    } else if (a.point) {
      ++frac_seen;
      if (format[i] == u'0') a.frac_min = frac_seen;
    } else if (format[i] == u'0') {
      ++a.int_min;
    }
  }
  a.frac_max = frac_seen;
  return a;
}

void check(double value, const QString& format, const QLocale& locale, const std::string& story) {
  const QString out = format_number(value, format, locale);
  const std::string what = story + " under " + locale.name().toStdString() + " gave " +
                           printable(out.toStdString());
  const Asked a = asked(format);
  const QString prefix = format.left(a.begin);
  const QString suffix = format.mid(a.end);
  KORVA_FUZZ_CHECK(out.startsWith(prefix) && out.endsWith(suffix) && out.size() >= prefix.size() + suffix.size(),
                   what + ": the text around the number changed");
  if (!std::isfinite(value)) return;

  QString number = out.mid(prefix.size(), out.size() - prefix.size() - suffix.size());
  const bool negative = number.startsWith(u'-');
  if (negative) number.remove(0, 1);
  const QString point = locale.decimalPoint();
  QString whole = number, fraction;
  if (a.point) {
    const qsizetype at = number.indexOf(point);
    KORVA_FUZZ_CHECK(at >= 0, what + ": no decimal separator");
    whole = number.left(at);
    fraction = number.mid(at + point.size());
  }
  const auto digits_only = [](const QString& s) {
    for (QChar c : s)
      if (c < u'0' || c > u'9') return false;
    return true;
  };
  KORVA_FUZZ_CHECK(digits_only(whole) && digits_only(fraction), what + ": not a number");
  KORVA_FUZZ_CHECK(whole.size() >= a.int_min, what + ": fewer whole digits than the format forces");
  KORVA_FUZZ_CHECK(fraction.size() >= a.frac_min && fraction.size() <= a.frac_max,
                   what + ": " + std::to_string(fraction.size()) + " decimals for a format of " +
                       std::to_string(a.frac_min) + " to " + std::to_string(a.frac_max));

  const std::string plain = (whole.isEmpty() ? QStringLiteral("0") : whole).toStdString() + "." +
                            fraction.toStdString() + "0";
  const double shown = std::strtod(plain.c_str(), nullptr);
  const double magnitude = std::fabs(value);
  // Rounded to the places shown, from the value's 15-digit decimal text.
  const double step = std::pow(10.0, -a.frac_max);
  KORVA_FUZZ_CHECK(std::fabs(shown - magnitude) <= step / 2 + magnitude * 1e-14 + 1e-300,
                   what + ": " + std::to_string(shown) + " is not the value rounded");
  KORVA_FUZZ_CHECK(negative == (value < 0 && shown != 0), what + ": wrong sign");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text = korva::fuzz::as_text(data, size);
  const auto nl = text.find('\n');
  const std::string value_text(text.substr(0, nl));
  const double value = std::strtod(value_text.c_str(), nullptr);
  const QString format =
      nl == std::string_view::npos ? QString() : QString::fromUtf8(text.substr(nl + 1).data(), text.size() - nl - 1);
  if (format.size() > 400) return 0;  // longer formats only take longer
  static const QLocale kPoint = QLocale::c();
  static const QLocale kComma(QLocale::German, QLocale::Germany);
  const std::string story = printable(value_text) + " in " + printable(format.toStdString());
  for (const QLocale& locale : {kPoint, kComma}) {
    check(value, format, locale, story);
    check(value, QStringLiteral("0.0### V"), locale, printable(value_text) + " in volts");
  }
  return 0;
}
