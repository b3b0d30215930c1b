// What the class's broker hands the teacher's page, from any bytes: records cut
// at NUL, each a topic, a line break and the payload, taken in turn into one
// class. A message is either taken (its PC named, nothing counted) or dropped
// and counted, never half; the room stays inside its caps (PCs, live samples,
// runs, runs on their way) and every run it holds is a whole table.
#include <QByteArray>
#include <QList>
#include <string>

#include "check.h"
#include "class_room.h"

using korva::fuzz::printable;
namespace ks = korva::serve;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::string story = printable(std::string_view(input.constData(), static_cast<std::size_t>(input.size())));
  ks::ClassRoom room("phys");
  for (const QByteArray& record : input.split('\0')) {
    const qsizetype cut = record.indexOf('\n');
    const QByteArray topic = cut < 0 ? record : record.left(cut);
    const QByteArray payload = cut < 0 ? QByteArray() : record.mid(cut + 1);
    const std::uint64_t before = room.dropped();
    const std::string taken = room.take(topic, payload);
    KORVA_FUZZ_CHECK(room.dropped() == before || (room.dropped() == before + 1 && taken.empty()), story);
    if (!taken.empty()) KORVA_FUZZ_CHECK(room.pcs().contains(taken), story);
  }
  KORVA_FUZZ_CHECK(room.pcs().size() <= ks::kMaxPcs, story);
  for (const auto& [name, pc] : room.pcs()) {
    KORVA_FUZZ_CHECK(pc.live.size() <= ks::kLiveKept && pc.runs.size() <= ks::kRunsKept, story);
    KORVA_FUZZ_CHECK(pc.pending.size() <= ks::kMaxPending, story);
    for (const ks::ClassRun& run : pc.runs)
      KORVA_FUZZ_CHECK(!run.columns.empty() && run.values.size() == run.t.size() * run.columns.size(), story);
  }
  return 0;
}
