// The lenient number reader on any text: it never fails, never gives NaN, stops at
// the first character that cannot continue the number, and agrees with the strict
// reading of a Variant's text wherever that one accepts a text without a carriage
// return.
#include <cmath>
#include <string>

#include "check.h"
#include "korva/automation/number_reader.h"
#include "korva/automation/runtime_error.h"
#include "korva/automation/variant.h"

namespace ka = korva::automation;
using korva::fuzz::printable;

namespace {

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string text(korva::fuzz::as_text(data, size));
  const double value = ka::read_lenient_number(text);
  KORVA_FUZZ_CHECK(!std::isnan(value), printable(text));

  // 'x' continues no number, in any radix, so it changes nothing.
  const double extended = ka::read_lenient_number(text + "x");
  KORVA_FUZZ_CHECK(same(extended, value), printable(text) + " reads " + std::to_string(value) +
                                              " but with x after it " + std::to_string(extended));

  // Where the whole text is a number for coercion, both readings give that number;
  // but a carriage return, which coercion trims at either end, ends a lenient
  // reading ("\r888" reads 0).
  if (text.find('\r') != std::string::npos) return 0;
  try {
    const double strict = ka::to_double(ka::Variant(text));
    KORVA_FUZZ_CHECK(strict == value, printable(text) + " coerces to " + std::to_string(strict) +
                                          " but reads leniently as " + std::to_string(value));
  } catch (const ka::RuntimeError&) {
  }
  return 0;
}
