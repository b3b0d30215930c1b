/*
 * Turns one browser message into a typed request, or into Refused with a short reason, and acts on
 * neither. Size, JSON form and type are checked first, then the exact set of keys and each value.
 */
#include "message.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace korva::serve {

namespace {

// The loop catches unknown keys and the size comparison missing ones: an "out" without "value"
// passes the loop but has 2 keys against 3.
bool only_keys(const QJsonObject& object, std::initializer_list<const char*> keys) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* key : keys) known = known || it.key() == QLatin1String(key);
    if (!known) return false;
  }
  return static_cast<std::size_t>(object.size()) == keys.size();
}

// A whole number in [low, high], or -1.
int whole(const QJsonValue& value, int low, int high) {
  if (!value.isDouble()) return -1;
  const double x = value.toDouble();
  // The range is tested before the cast, which would be undefined for a number too large for int.
  // 3.5 fails against its floor. -1 can mean failure only while low is 0 or more.
  if (!std::isfinite(x) || x != std::floor(x) || x < low || x > high) return -1;
  return static_cast<int>(x);
}

}  // namespace

Message read_message(const QByteArray& text) {
  if (text.size() > kMaxMessageBytes) return Refused{"too long"};
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return Refused{"not a JSON object"};
  const QJsonObject object = document.object();
  // A missing type, or one that is not a string, becomes an empty string and ends at "unknown
  // type".
  const QString type = object.value("type").toString();
  if (type == "control") {
    if (!only_keys(object, {"type", "code"}) || !object.value("code").isString()) return Refused{"bad control"};
    const QByteArray code = object.value("code").toString().toUtf8();
    // The limit counts UTF-8 bytes, not characters.
    if (code.size() > 64) return Refused{"bad control"};
    return AskControl{code};
  }
  if (type == "out") {
    if (!only_keys(object, {"type", "output", "value"})) return Refused{"bad out"};
    const int output = whole(object.value("output"), 0, 1), value = whole(object.value("value"), 0, 255);
    if (output < 0 || value < 0) return Refused{"bad out"};
    return SetOutput{output, value};
  }
  if (type == "record") {
    if (!only_keys(object, {"type", "on"}) || !object.value("on").isBool()) return Refused{"bad record"};
    return SetRecording{object.value("on").toBool()};
  }
  return Refused{"unknown type"};
}

}  // namespace korva::serve
