#include "korva/forms/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace korva::forms {

namespace {

bool is_number_char(QChar c) { return c == u'0' || c == u'#' || c == u'.'; }

// The pieces of a format string around its number part.
struct Pattern {
  QString prefix;
  QString suffix;
  int int_min = 0;    // '0' placeholders before the point
  int frac_min = 0;   // '0' placeholders after the point
  int frac_max = 0;   // all placeholders after the point
  bool point = false;
};

Pattern parse(const QString& format) {
  Pattern p;
  qsizetype begin = 0;
  while (begin < format.size() && !is_number_char(format[begin])) ++begin;
  qsizetype end = begin;
  while (end < format.size() && is_number_char(format[end])) ++end;
  p.prefix = format.left(begin);
  p.suffix = format.mid(end);
  for (qsizetype i = begin; i < end; ++i) {
    const QChar c = format[i];
    if (c == u'.') {
      p.point = true;
    } else if (p.point) {
      ++p.frac_max;
      if (c == u'0') p.frac_min = p.frac_max;  // a 0 after # still forces the digits before it
    } else if (c == u'0') {
      ++p.int_min;
    }
  }
  return p;
}

// |value| as decimal digits with the position of the decimal point: digits
// "498046875", point 1 means 4.98046875. Fifteen significant digits.
struct Decimal {
  std::string digits;
  int point = 0;
};

Decimal to_decimal(double magnitude) {
  std::array<char, 32> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                                 std::chars_format::scientific, 14);
  const std::string text(buf.data(), res.ptr);  // d.ddddddddddddde+XX
  const auto e = text.find('e');
  Decimal d;
  for (std::size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.digits += text[i];
  d.point = std::stoi(text.substr(e + 1)) + 1;
  return d;
}

// Rounds to `decimals` places after the point, halves away from zero; returns the
// integer digits and the fraction digits (exactly `decimals` of them).
std::pair<std::string, std::string> round_decimal(Decimal d, int decimals) {
  // Bring the point inside the digit string: leading zeros for small values,
  // trailing zeros for large ones.
  if (d.point < 0) {
    d.digits.insert(0, static_cast<std::size_t>(-d.point), '0');
    d.point = 0;
  }
  const auto keep = static_cast<std::size_t>(d.point + decimals);
  if (d.digits.size() < keep + 1) d.digits.append(keep + 1 - d.digits.size(), '0');
  const bool up = d.digits[keep] >= '5';
  std::string kept = d.digits.substr(0, keep);
  if (up) {
    auto i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
      ++d.point;
    } else {
      ++kept[i - 1];
    }
  }
  return {kept.substr(0, static_cast<std::size_t>(d.point)),
          kept.substr(static_cast<std::size_t>(d.point))};
}

}  // namespace

QString format_number(double value, const QString& format, const QLocale& locale) {
  const Pattern p = parse(format);
  if (!std::isfinite(value)) return p.prefix + locale.toString(value) + p.suffix;
  auto [whole, fraction] = value == 0.0 ? std::pair<std::string, std::string>{}
                                        : round_decimal(to_decimal(std::fabs(value)), p.frac_max);
  whole.erase(0, whole.find_first_not_of('0'));
  if (static_cast<int>(whole.size()) < p.int_min)
    whole.insert(0, static_cast<std::size_t>(p.int_min) - whole.size(), '0');
  while (static_cast<int>(fraction.size()) > p.frac_min && fraction.back() == '0')
    fraction.pop_back();
  if (static_cast<int>(fraction.size()) < p.frac_min)
    fraction.append(static_cast<std::size_t>(p.frac_min) - fraction.size(), '0');

  const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;
  QString number = QString::fromStdString(whole);
  if (p.point) number += locale.decimalPoint() + QString::fromStdString(fraction);
  const QString sign = value < 0 && !zero ? QStringLiteral("-") : QString();
  return p.prefix + sign + number + p.suffix;
}

}  // namespace korva::forms
