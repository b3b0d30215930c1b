// What a browser sends korvalab serve, from any bytes: a request's method,
// target and Host (lines 1 to 3), an Origin (line 4) and a WebSocket message
// (the rest). A request is answered only with the page's fixed names (and the
// teacher's workbook of the class's runs), only for GET, only under the view
// code on the network and only to this machine's loopback name on 127.0.0.1; a
// message read is one of its three kinds with its fields in range, and one
// longer than the cap is refused whole.
#include <QByteArray>
#include <QList>
#include <string>

#include "check.h"
#include "message.h"
#include "rules.h"

using korva::fuzz::printable;
namespace ks = korva::serve;

namespace {

bool fixed_name(const QByteArray& name) {
  for (const std::string_view file : ks::kPageFiles)
    if (name == QByteArray(file.data(), static_cast<qsizetype>(file.size()))) return true;
  return name == "live" || name == "recording.csv" || name == "recording.xlsx" || name == "class-runs.xlsx";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QList<QByteArray> parts = input.split('\n');
  const QByteArray method = parts.value(0), target = parts.value(1), host = parts.value(2), origin = parts.value(3);
  const qsizetype head = method.size() + target.size() + host.size() + origin.size() + 4;
  const QByteArray message = head < input.size() ? input.mid(head) : QByteArray();
  const std::string story = printable(std::string_view(input.constData(), static_cast<std::size_t>(input.size())));

  const ks::Access loopback{false, 8086, {}}, lan{true, 8086, "abcdefghjkmn"};
  for (const ks::Access* access : {&loopback, &lan}) {
    const ks::Verdict v = ks::judge(*access, method, target, host);
    KORVA_FUZZ_CHECK(v.status == 200 || v.status == 403 || v.status == 404 || v.status == 405, story);
    if (v.status == 200) {
      KORVA_FUZZ_CHECK(fixed_name(v.name), story + " served " + v.name.toStdString());
      KORVA_FUZZ_CHECK(method == "GET", story);
      if (access->lan) {
        KORVA_FUZZ_CHECK(target.startsWith("/abcdefghjkmn/"), story);
      } else {
        KORVA_FUZZ_CHECK(host == "127.0.0.1:8086" || host == "localhost:8086", story);
      }
    }
    if (ks::origin_allowed(*access, origin, host)) KORVA_FUZZ_CHECK(origin == "http://" + host, story);
  }

  const ks::Message read = ks::read_message(message);
  if (message.size() > ks::kMaxMessageBytes) KORVA_FUZZ_CHECK(std::holds_alternative<ks::Refused>(read), story);
  if (const auto* set = std::get_if<ks::SetOutput>(&read)) {
    KORVA_FUZZ_CHECK(set->output == 0 || set->output == 1, story);
    KORVA_FUZZ_CHECK(set->value >= 0 && set->value <= 255, story);
  }
  if (const auto* ask = std::get_if<ks::AskControl>(&read)) KORVA_FUZZ_CHECK(ask->code.size() <= 64, story);
  return 0;
}
