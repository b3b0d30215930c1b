/*
 * Decides from plain strings whether a request or a WebSocket may proceed, and makes the random
 * codes. judge() checks the Host, then the view code, then the name and last the method, and the
 * first failure sets the status.
 */
#include "rules.h"

#include <QRandomGenerator>

namespace korva::serve {

namespace {

bool host_is_loopback(const Access& access, const QByteArray& host) {
  const QByteArray port = QByteArray::number(access.port);
  return host == "127.0.0.1:" + port || host == "localhost:" + port;
}

bool known_name(const QByteArray& name) {
  for (const std::string_view file : kPageFiles)
    if (name == QByteArray(file.data(), static_cast<qsizetype>(file.size()))) return true;
  for (const std::string_view other : {kSocketName, kRecordingCsv, kRecordingXlsx, kClassRunsXlsx})
    if (name == QByteArray(other.data(), static_cast<qsizetype>(other.size()))) return true;
  return false;
}

}  // namespace

Verdict judge(const Access& access, const QByteArray& method, const QByteArray& target, const QByteArray& host) {
  if (!access.lan && !host_is_loopback(access, host)) return {403, {}};
  // The folder of the page: "/" or "/CODE/"; a request outside it is refused
  // as a wrong code, so that a guess learns nothing from the answer.
  QByteArray rest;
  if (access.view_code.isEmpty()) {
    if (!target.startsWith('/')) return {404, {}};
    rest = target.mid(1);
  } else {
    // With the code "abc", "/abc/app.js" has its second slash at 4, which leaves "abc" to compare
    // and "app.js" as the name. "/abc" without the closing slash is refused.
    const qsizetype slash = target.indexOf('/', 1);
    if (!target.startsWith('/') || slash < 0 || !same_code(target.mid(1, slash - 1), access.view_code))
      return {403, {}};
    rest = target.mid(slash + 1);
  }
  if (rest.isEmpty()) rest = "index.html";
  if (!known_name(rest)) return {404, {}};
  if (method != "GET") return {405, {}};
  return {200, rest};
}

bool origin_allowed(const Access& access, const QByteArray& origin, const QByteArray& host) {
  if (host.isEmpty() || origin != "http://" + host) return false;
  return access.lan || host_is_loopback(access, host);
}

bool same_code(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  // Collects the differences of all bytes instead of stopping at the first.
  for (qsizetype i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

QByteArray random_code(int length) {
  static constexpr char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
  // Leaves out the terminating zero, so bounded() picks one of 31 characters.
  constexpr quint32 kSize = sizeof(kAlphabet) - 1;
  QByteArray code;
  code.reserve(length);
  auto* random = QRandomGenerator::system();
  while (code.size() < length) code.append(kAlphabet[random->bounded(kSize)]);
  return code;
}

}  // namespace korva::serve
