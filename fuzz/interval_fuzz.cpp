// The interval typed in seconds, from any text: milliseconds within half a
// millisecond of the seconds the lenient reader finds, or Overflow (6) exactly
// when that lies outside the 32-bit range; nothing else comes out.
#include <QString>
#include <cmath>
#include <limits>
#include <string>

#include "check.h"
#include "korva/automation/number_reader.h"
#include "korva/automation/runtime_error.h"
#include "korva/forms/interval.h"

namespace ka = korva::automation;
using korva::fuzz::printable;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view raw = korva::fuzz::as_text(data, size);
  const QString text = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
  const double seconds = ka::read_lenient_number(text.toStdString());
  const double ms = seconds * 1000.0;
  const std::string story = printable(raw) + " (" + std::to_string(seconds) + " s)";
  constexpr double kMin = std::numeric_limits<int>::min();
  constexpr double kMax = std::numeric_limits<int>::max();
  try {
    const int got = korva::forms::interval_ms(text);
    KORVA_FUZZ_CHECK(std::fabs(got - ms) <= 0.5, story + " gave " + std::to_string(got) + " ms");
  } catch (const ka::RuntimeError& e) {
    KORVA_FUZZ_CHECK(e.number() == ka::err::Overflow, story + " raised " + std::to_string(e.number()));
    // Halves go to the even neighbour: -2147483648.5 still rounds into the range,
    // 2147483647.5 out of it.
    KORVA_FUZZ_CHECK(!std::isfinite(ms) || ms < kMin - 0.5 || ms >= kMax + 0.5,
                     story + " overflowed inside the range");
  }
  return 0;
}
