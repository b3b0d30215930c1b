// The recorder's formula reader (a calculated column), from any text: a formula or
// a refusal (FormulaError) that points inside the text, never a crash, a hang or
// deep recursion; a formula read names only the recorder's signals, each once,
// and its value at any point is a number or NaN, never an infinity.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "check.h"
#include "korva/recorder/formula.h"
#include "korva/recorder/quantity.h"

namespace kr = korva::recorder;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string text(korva::fuzz::as_text(data, size));
  const std::string shown = korva::fuzz::printable(text);
  std::optional<kr::Formula> formula;
  try {
    formula = kr::Formula::read(text);
  } catch (const kr::FormulaError& e) {
    KORVA_FUZZ_CHECK(e.position() <= text.size(), shown);
    KORVA_FUZZ_CHECK(!e.problem().empty(), shown);
    return 0;
  } catch (const std::exception& e) {
    korva::fuzz::fail("a formula is read or refused with a FormulaError", shown + ": " + e.what());
  }
  KORVA_FUZZ_CHECK(text.size() <= kr::Formula::kMostLength, shown);
  const auto& ids = formula->signal_ids();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    KORVA_FUZZ_CHECK(ids[i] >= 0 && ids[i] < kr::kSignalCount, shown);
    KORVA_FUZZ_CHECK(std::count(ids.begin(), ids.end(), ids[i]) == 1, shown);
  }
  // Points a run can give: zeros, a converter's extremes in counts and volts, a
  // calibration's large values, and times from 0 on.
  for (const double v : {0.0, 1.0, -1.0, 255.0, 4.98, 1e300, -1e-300}) {
    std::array<double, kr::kSignalCount> at{};
    at.fill(v);
    for (const double t : {0.0, 0.5, 3600.0}) {
      const double value = formula->value(at.data(), t);
      KORVA_FUZZ_CHECK(std::isfinite(value) || std::isnan(value), shown);
    }
  }
  return 0;
}
