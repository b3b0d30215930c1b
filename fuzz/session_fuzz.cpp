// The recorder's session reader, from any bytes: a session or a refusal
// (std::runtime_error), never a crash, a hang or an unbounded allocation; and a
// session it takes is saved and read back as the same session.
#include <stdexcept>
#include <string>

#include "check.h"
#include "korva/recorder/session.h"

namespace kr = korva::recorder;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string bytes(korva::fuzz::as_text(data, size));
  kr::Session session;
  try {
    session = kr::parse_session(bytes);
  } catch (const std::runtime_error&) {
    return 0;
  }
  const std::string saved = kr::session_bytes(session);
  kr::Session again;
  try {
    again = kr::parse_session(saved);
  } catch (const std::runtime_error& e) {
    korva::fuzz::fail("a saved session reads back", e.what());
  }
  KORVA_FUZZ_CHECK(again.runs.size() == session.runs.size(), korva::fuzz::printable(bytes));
  for (std::size_t r = 0; r < session.runs.size(); ++r) {
    const kr::Run& a = session.runs[r];
    const kr::Run& b = again.runs[r];
    KORVA_FUZZ_CHECK(a.name() == b.name() && a.hidden() == b.hidden() && a.started() == b.started() &&
                         a.signal_ids() == b.signal_ids() && a.times() == b.times(),
                     korva::fuzz::printable(bytes));
    for (std::size_t s = 0; s < a.size(); ++s) {
      for (std::size_t c = 0; c < a.signal_ids().size(); ++c) {
        KORVA_FUZZ_CHECK(a.count(s, kr::Column(c)) == b.count(s, kr::Column(c)),
                         korva::fuzz::printable(bytes));
      }
    }
  }
  // The set-up's settings and what a lesson made come back as they were taken.
  KORVA_FUZZ_CHECK(again.setup.sweep == session.setup.sweep && again.setup.trigger == session.setup.trigger &&
                       again.setup.inputs == session.setup.inputs && again.setup.mode == session.setup.mode,
                   korva::fuzz::printable(bytes));
  KORVA_FUZZ_CHECK(again.analyses == session.analyses, korva::fuzz::printable(bytes));
  for (const kr::ShownFit& fit : again.analyses.fits) KORVA_FUZZ_CHECK(fit.run < again.runs.size(), korva::fuzz::printable(bytes));
  for (const kr::Annotation& note : again.analyses.annotations) {
    KORVA_FUZZ_CHECK(note.run < again.runs.size(), korva::fuzz::printable(bytes));
  }
  KORVA_FUZZ_CHECK(kr::session_bytes(again) == saved, korva::fuzz::printable(bytes));
  return 0;
}
