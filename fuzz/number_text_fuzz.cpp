// Number to text as the lab programs show readings, for any double: 15
// significant digits that read back to the value, the user's decimal separator, no
// trailing zeros or separator, no "-0", and exponent form only far outside the
// values the programs show.
//
// Input: the value's text, read by strtod ("4.98046875", "-1e-300", "0x1p-1074").
#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <string>

#include "check.h"
#include "korva/labs/patterns.h"

using korva::fuzz::printable;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string input(korva::fuzz::as_text(data, size));
  const double value = std::strtod(input.c_str(), nullptr);
  if (!std::isfinite(value)) return 0;
  const QString text = korva::labs::number_text(value);
  const std::string what = printable(input) + " gave " + printable(text.toStdString());

  const QString point = QLocale::system().decimalPoint();
  QString plain = text;
  plain.replace(point, QStringLiteral("."));
  KORVA_FUZZ_CHECK(point == QStringLiteral(".") || !text.contains(u'.'), what + ": not the user's separator");
  KORVA_FUZZ_CHECK(text != QStringLiteral("-0"), what);
  const std::string s = plain.toStdString();
  char* end = nullptr;
  const double back = std::strtod(s.c_str(), &end);
  KORVA_FUZZ_CHECK(*end == '\0', what + ": not a number");
  // (Next to the largest double, 15 digits round past it: that text reads as infinity.)
  if (std::fabs(value) < 1.79769313486231e308)
    KORVA_FUZZ_CHECK(std::fabs(back - value) <= std::fabs(value) * 1e-14 + 2 * 4.9406564584124654e-324,
                     what + ": reads back as " + std::to_string(back));

  const auto e = s.find('E');
  const std::string mantissa = s.substr(0, e);
  if (mantissa.find('.') != std::string::npos)
    KORVA_FUZZ_CHECK(mantissa.back() != '0' && mantissa.back() != '.', what + ": trailing zeros");
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-4 && magnitude < 999999999999999.0)  // no carry into 1E+15
    KORVA_FUZZ_CHECK(e == std::string::npos, what + ": exponent form for a plain value");
  KORVA_FUZZ_CHECK(s.find('e') == std::string::npos, what + ": lower-case exponent");
  return 0;
}
