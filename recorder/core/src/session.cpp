#include "korva/recorder/session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

#include "stream.h"

namespace korva::recorder {

namespace {

const char kFormat[] = "korvalab-recorder-session";

struct UnitName {
  Unit unit;
  const char* name;
};
constexpr UnitName kUnitNames[] = {
    {Unit::Counts, "counts"}, {Unit::Volts, "volts"}, {Unit::Ohms, "ohms"}, {Unit::Calibrated, "calibrated"}};

[[noreturn]] void refuse(const std::string& why) { throw std::runtime_error("not a recorder session: " + why); }

QString input_name(int input) {
  const std::string_view name = signal_name(input);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

double finite_number(const QJsonValue& value, const char* what) {
  if (!value.isDouble() || !std::isfinite(value.toDouble())) refuse(std::string(what) + " is not a number");
  return value.toDouble();
}

// A member that may be left out: its default then, else a number of at least
// `least`.
double number_or(const QJsonObject& object, const char* key, double otherwise, double least, const char* what) {
  if (!object.contains(QLatin1String(key))) return otherwise;
  const double value = finite_number(object[QLatin1String(key)], what);
  if (value < least) refuse(std::string(what) + " is below " + std::to_string(static_cast<long long>(least)));
  return value;
}

// The same for a whole number from `least` to `most`.
int whole_or(const QJsonObject& object, const char* key, int otherwise, int least, int most, const char* what) {
  if (!object.contains(QLatin1String(key))) return otherwise;
  const double value = finite_number(object[QLatin1String(key)], what);
  if (value != std::floor(value) || value < least || value > most) {
    refuse(std::string(what) + " is not a whole number " + std::to_string(least) + " to " + std::to_string(most));
  }
  return static_cast<int>(value);
}

// A signal named by `value`, one of [first, last].
int signal_named(const QJsonValue& value, int first, int last, const char* what) {
  const std::string name = value.toString().toStdString();
  const auto index = signal_index(name);
  if (!value.isString() || !index || *index < first || *index > last) {
    refuse(std::string(what) + " \"" + name + "\" is not a signal it may be");
  }
  return *index;
}

std::string text_of(const QJsonObject& object, const char* key, const char* what) {
  const QJsonValue value = object[QLatin1String(key)];
  if (value.isUndefined()) return {};
  if (!value.isString()) refuse(std::string(what) + " is not a text");
  return value.toString().toStdString();
}

}  // namespace

QJsonArray signals_json(const std::vector<int>& signal_ids) {
  QJsonArray names;
  for (const int signal : signal_ids) names.append(input_name(signal));
  return names;
}

std::vector<int> signals_from_json(const QJsonValue& value) {
  if (!value.isArray()) refuse("the inputs are not a list");
  std::vector<int> inputs;
  for (const QJsonValue& name : value.toArray()) {
    const auto index = signal_index(name.toString().toStdString());
    if (!index) refuse("no input is named \"" + name.toString().toStdString() + "\"");
    // A run holds one column per input: a name given twice is damage, not a
    // second column.
    if (std::find(inputs.begin(), inputs.end(), *index) != inputs.end()) {
      refuse("the input \"" + name.toString().toStdString() + "\" is named twice");
    }
    inputs.push_back(*index);
  }
  return inputs;
}

const char* mode_name(Mode mode) {
  switch (mode) {
    case Mode::Xy: return "xy";
    case Mode::Trigger: return "trigger";
    case Mode::Time: break;
  }
  return "time";
}

Mode mode_from_name(std::string_view name) {
  return name == "xy" ? Mode::Xy : name == "trigger" ? Mode::Trigger : Mode::Time;
}

QJsonObject setup_json(const Setup& setup) {
  QJsonObject units;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    const Quantity& q = setup.quantities[i];
    if (q.unit == Unit::Counts) continue;
    QJsonObject unit;
    for (const UnitName& u : kUnitNames) {
      if (u.unit == q.unit) unit["unit"] = u.name;
    }
    if (q.unit == Unit::Calibrated) {
      unit["name"] = QString::fromStdString(q.calibration.name);
      unit["symbol"] = QString::fromStdString(q.calibration.unit);
      unit["points"] = QJsonArray{QJsonArray{q.calibration.count_a, q.calibration.value_a},
                                  QJsonArray{q.calibration.count_b, q.calibration.value_b}};
    }
    units[input_name(static_cast<int>(i))] = unit;
  }
  const SweepSettings& w = setup.sweep;
  const TriggerSettings& t = setup.trigger;
  return QJsonObject{{"inputs", signals_json(setup.inputs)},
                     {"rate", setup.rate},
                     {"mode", mode_name(setup.mode)},
                     {"units", units},
                     {"sweep", QJsonObject{{"output", input_name(w.output)},
                                           {"from", w.from},
                                           {"to", w.to},
                                           {"step", w.step},
                                           {"settle", w.settle_s}}},
                     {"trigger", QJsonObject{{"input", input_name(t.input)},
                                             {"level", t.level},
                                             {"edge", t.rising ? "rising" : "falling"},
                                             {"before", t.before},
                                             {"samples", t.count},
                                             {"rate", t.rate},
                                             {"give_up", t.timeout_s}}}};
}

Setup setup_from_json(const QJsonObject& object) {
  Setup setup;
  setup.inputs = signals_from_json(object["inputs"]);
  setup.rate = finite_number(object["rate"], "the rate");
  if (setup.rate < 0) refuse("the rate is negative");
  setup.mode = mode_from_name(object["mode"].toString("time").toStdString());
  const QJsonObject units = object["units"].toObject();
  for (auto it = units.begin(); it != units.end(); ++it) {
    const auto index = signal_index(it.key().toStdString());
    if (!index) refuse("no input is named \"" + it.key().toStdString() + "\"");
    const QJsonObject unit = it.value().toObject();
    Quantity& q = setup.quantities[static_cast<std::size_t>(*index)];
    bool known = false;
    for (const UnitName& u : kUnitNames) {
      if (unit["unit"].toString() == QLatin1String(u.name)) q.unit = u.unit, known = true;
    }
    if (!known) refuse("the unit of " + it.key().toStdString() + " is not known");
    if (q.unit == Unit::Calibrated) {
      const QJsonArray points = unit["points"].toArray();
      if (points.size() != 2) refuse("a calibration has two points");
      q.calibration.name = unit["name"].toString().toStdString();
      q.calibration.unit = unit["symbol"].toString().toStdString();
      // Each point a count and its value: a pair, nothing shorter (an index past
      // a QJsonArray's end is not a null value but undefined).
      const QJsonArray a = points[0].toArray(), b = points[1].toArray();
      if (a.size() != 2 || b.size() != 2) refuse("a calibration point is a count and a value");
      q.calibration.count_a = finite_number(a.at(0), "a calibration point");
      q.calibration.value_a = finite_number(a.at(1), "a calibration point");
      q.calibration.count_b = finite_number(b.at(0), "a calibration point");
      q.calibration.value_b = finite_number(b.at(1), "a calibration point");
      if (const std::string problem = q.calibration.problem(); !problem.empty()) refuse(problem);
    }
  }
  // The staircase's and the capture's settings; a file from before they were kept
  // has neither, and its set-up takes the window's first ones.
  if (object.contains("sweep")) {
    if (!object["sweep"].isObject()) refuse("the sweep is not an object");
    const QJsonObject sweep = object["sweep"].toObject();
    SweepSettings& w = setup.sweep;
    if (sweep.contains("output")) w.output = signal_named(sweep["output"], kInputCount, kSignalCount - 1, "the swept output");
    w.from = whole_or(sweep, "from", w.from, 0, 255, "the sweep's first count");
    w.to = whole_or(sweep, "to", w.to, 0, 255, "the sweep's last count");
    w.step = whole_or(sweep, "step", w.step, 1, 255, "the sweep's step");
    w.settle_s = number_or(sweep, "settle", w.settle_s, 0, "the sweep's settling time");
  }
  if (object.contains("trigger")) {
    if (!object["trigger"].isObject()) refuse("the trigger is not an object");
    const QJsonObject trigger = object["trigger"].toObject();
    TriggerSettings& t = setup.trigger;
    if (trigger.contains("input")) t.input = signal_named(trigger["input"], 0, kInputCount - 1, "the trigger's input");
    t.level = whole_or(trigger, "level", t.level, 0, 255, "the trigger's level");
    if (trigger.contains("edge")) {
      const QString edge = trigger["edge"].toString();
      if (edge != "rising" && edge != "falling") refuse("the trigger's edge is neither rising nor falling");
      t.rising = edge == "rising";
    }
    t.before = whole_or(trigger, "before", t.before, 0, 100'000'000, "the samples before the trigger");
    t.count = whole_or(trigger, "samples", t.count, 2, 100'000'000, "the trigger's samples");
    t.rate = number_or(trigger, "rate", t.rate, 0, "the trigger's rate");
    t.timeout_s = number_or(trigger, "give_up", t.timeout_s, 0, "the trigger's time to give up");
  }
  return setup;
}

void Analyses::run_removed(std::size_t index) {
  std::erase_if(fits, [&](const ShownFit& f) { return f.run == index; });
  std::erase_if(annotations, [&](const Annotation& a) { return a.run == index; });
  for (ShownFit& f : fits) f.run -= f.run > index ? 1 : 0;
  for (Annotation& a : annotations) a.run -= a.run > index ? 1 : 0;
}

QJsonObject analyses_json(const Analyses& analyses) {
  QJsonArray fits, columns, annotations;
  for (const ShownFit& f : analyses.fits) {
    QJsonObject fit{{"fit", QString::fromStdString(f.fit)},
                    {"run", static_cast<double>(f.run)},
                    {"signal", input_name(f.signal)},
                    {"against", f.against ? input_name(*f.against) : QStringLiteral("t")}};
    if (f.range) {
      fit["from"] = f.range->first;
      fit["to"] = f.range->second;
    }
    fits.append(fit);
  }
  for (const CalculatedColumn& c : analyses.columns) {
    columns.append(QJsonObject{{"name", QString::fromStdString(c.name)},
                               {"formula", QString::fromStdString(c.formula)},
                               {"unit", QString::fromStdString(c.unit)}});
  }
  for (const Annotation& a : analyses.annotations) {
    annotations.append(QJsonObject{{"run", static_cast<double>(a.run)},
                                   {"at", a.at},
                                   {"signal", QString::fromStdString(a.signal)},
                                   {"text", QString::fromStdString(a.text)}});
  }
  return QJsonObject{{"fits", fits}, {"columns", columns}, {"annotations", annotations}};
}

namespace {

// A run's index in a session of `runs` runs.
std::size_t run_index(const QJsonValue& value, std::size_t runs, const char* what) {
  const double index = finite_number(value, what);
  if (index != std::floor(index) || index < 0 || index >= static_cast<double>(runs)) {
    refuse(std::string(what) + " names a run the session does not hold");
  }
  return static_cast<std::size_t>(index);
}

QJsonArray list_of(const QJsonValue& value, const char* what) {
  if (!value.isArray()) refuse(std::string(what) + " are not a list");
  return value.toArray();
}

}  // namespace

Analyses analyses_from_json(const QJsonObject& object, std::size_t runs) {
  Analyses analyses;
  if (object.contains("fits")) {
    for (const QJsonValue& value : list_of(object["fits"], "the fits")) {
      if (!value.isObject()) refuse("a fit is not an object");
      const QJsonObject fit = value.toObject();
      ShownFit f;
      f.fit = text_of(fit, "fit", "a fit's kind");
      if (f.fit.empty()) refuse("a fit does not say which fit it is");
      f.run = run_index(fit["run"], runs, "a fit");
      f.signal = signal_named(fit["signal"], 0, kSignalCount - 1, "a fit's signal");
      if (fit.contains("against") && fit["against"].toString() != "t") {
        f.against = signal_named(fit["against"], 0, kSignalCount - 1, "a fit's x signal");
      }
      if (fit.contains("from") || fit.contains("to")) {
        const double from = finite_number(fit["from"], "a fit's range"), to = finite_number(fit["to"], "a fit's range");
        if (from > to) refuse("a fit's range ends before it starts");
        f.range = std::pair(from, to);
      }
      analyses.fits.push_back(std::move(f));
    }
  }
  if (object.contains("columns")) {
    for (const QJsonValue& value : list_of(object["columns"], "the calculated columns")) {
      if (!value.isObject()) refuse("a calculated column is not an object");
      const QJsonObject column = value.toObject();
      CalculatedColumn c{text_of(column, "name", "a column's name"), text_of(column, "formula", "a column's formula"),
                         text_of(column, "unit", "a column's unit")};
      if (c.name.empty()) refuse("a calculated column has no name");
      analyses.columns.push_back(std::move(c));
    }
  }
  if (object.contains("annotations")) {
    for (const QJsonValue& value : list_of(object["annotations"], "the annotations")) {
      if (!value.isObject()) refuse("an annotation is not an object");
      const QJsonObject note = value.toObject();
      Annotation a;
      a.run = run_index(note["run"], runs, "an annotation");
      a.at = finite_number(note["at"], "an annotation's place");
      a.signal = text_of(note, "signal", "an annotation's trace");
      a.text = text_of(note, "text", "an annotation's text");
      analyses.annotations.push_back(std::move(a));
    }
  }
  return analyses;
}

namespace {

// ---- Writing: the text made as it goes, a number at a time, with no tree of values.

// `text` as a JSON string: quotes, backslashes and control characters escaped,
// the rest (UTF-8) as it is.
void put_string(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

void put_number(std::string& out, double value) {
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Writes `session` to `out` in pieces of about 64 KiB.
void write_session_text(const Session& session, const SessionSink& out) {
  std::string text = std::string("{\"format\":\"") + kFormat + "\",\"version\":" + std::to_string(kSessionVersion) +
                     ",\"setup\":" + QJsonDocument(setup_json(session.setup)).toJson(QJsonDocument::Compact).toStdString() +
                     ",\"runs\":[";
  const auto pass_on = [&](bool always) {
    if (always || text.size() >= (1 << 16)) {
      out(text);
      text.clear();
    }
  };
  for (std::size_t r = 0; r < session.runs.size(); ++r) {
    const Run& run = session.runs[r];
    text += r > 0 ? ",{\"name\":" : "{\"name\":";
    put_string(text, run.name());
    text += run.hidden() ? ",\"hidden\":true," : ",\"hidden\":false,";
    if (!run.started().empty()) {
      text += "\"started\":";
      put_string(text, run.started());
      text += ',';
    }
    text += "\"inputs\":";
    text += QJsonDocument(signals_json(run.signal_ids())).toJson(QJsonDocument::Compact).toStdString();
    text += ",\"t\":[";
    for (std::size_t s = 0; s < run.size(); ++s) {
      if (s > 0) text += ',';
      put_number(text, run.time(s));
      pass_on(false);
    }
    text += "],\"counts\":{";
    for (std::size_t c = 0; c < run.signal_ids().size(); ++c) {
      if (c > 0) text += ',';
      put_string(text, signal_name(run.signal_ids()[c]));
      text += ":[";
      for (std::size_t s = 0; s < run.size(); ++s) {
        if (s > 0) text += ',';
        text += std::to_string(run.count(s, Column(c)));
        pass_on(false);
      }
      text += ']';
    }
    text += "}}";
  }
  text += "]";
  const QJsonObject analyses = analyses_json(session.analyses);
  for (auto it = analyses.begin(); it != analyses.end(); ++it) {
    text += ",\"" + it.key().toStdString() + "\":" +
            QJsonDocument(it.value().toArray()).toJson(QJsonDocument::Compact).toStdString();
  }
  text += "}\n";
  pass_on(true);
}

// ---- Reading: the text read as it comes, each run's samples gathered and the
// run made at its size, so a session takes little more memory than its samples.

constexpr std::size_t kMostSmallValue = 1 << 20;  // a name, a list of inputs, the set-up
constexpr int kMostDepth = 64;

class JsonReader {
 public:
  explicit JsonReader(Source& in) : in_(in) {}

  [[noreturn]] void bad(const std::string& what) {
    // A file cut short (a copy that did not finish) is told as such, whatever was due.
    refuse("not JSON (" + (in_.peek() < 0 ? std::string("the text ends too soon") : what) + " at byte " +
           std::to_string(in_.offset()) + ")");
  }
  int next() {
    for (;;) {
      const int c = in_.peek();
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return c;
      in_.get();
    }
  }
  void expect(char c) {
    if (next() != c) bad(std::string("'") + c + "' expected");
    in_.get();
  }
  // Steps into a list or an object that a session holds there, or refuses it as `what`.
  void open(char c, const std::string& what) {
    if (next() != c) refuse(what);
    in_.get();
  }
  // Steps into the next member of an object whose '{' was read: its key, or
  // false at the '}'.
  bool member(bool& first, std::string& key) {
    if (!step(first, '}')) return false;
    if (next() != '"') bad("a name expected");
    key = string();
    expect(':');
    return true;
  }
  // Steps into the next element of an array whose '[' was read, or false at the ']'.
  bool element(bool& first) { return step(first, ']'); }

  std::string string() {
    std::string out;
    in_.get();  // the opening quote
    for (;;) {
      int c = in_.get();
      if (c < 0) bad("a string not ended");
      if (c == '"') return out;
      if (c < 0x20) bad("a control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      c = in_.get();
      switch (c) {
        case '"': case '\\': case '/': out += static_cast<char>(c); break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          char32_t code = hex4();
          if (code >= 0xD800 && code < 0xDC00) {
            if (in_.get() != '\\' || in_.get() != 'u') bad("half a surrogate pair");
            const char32_t low = hex4();
            if (low < 0xDC00 || low >= 0xE000) bad("half a surrogate pair");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          utf8(out, code);
          break;
        }
        default: bad("an unknown escape");
      }
    }
  }

  // A number, or nothing when the value is another kind (which is then skipped).
  std::optional<double> number() {
    const int c = next();
    if (c != '-' && (c < '0' || c > '9')) {
      skip();
      return std::nullopt;
    }
    char text[64];
    std::size_t n = 0;
    for (int d = in_.peek(); (d >= '0' && d <= '9') || d == '-' || d == '+' || d == '.' || d == 'e' || d == 'E';
         d = in_.peek()) {
      if (n == sizeof text) bad("a number too long");
      text[n++] = static_cast<char>(in_.get());
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text, text + n, value);
    if (end != text + n) bad("a malformed number");
    if (error == std::errc::result_out_of_range) return std::nullopt;  // 1e999: not a number a file may hold
    return value;
  }

  // Skips a value; with `keep`, its text goes there (at most kMostSmallValue bytes).
  void skip(std::string* keep = nullptr, int depth = 0) {
    if (depth > kMostDepth) bad("values nested too deep");
    const auto take = [&] {
      const int c = in_.get();
      if (keep != nullptr) {
        if (keep->size() >= kMostSmallValue) refuse("a name, a list or the set-up is too long");
        *keep += static_cast<char>(c);
      }
      return c;
    };
    const int c = next();
    if (c == '{' || c == '[') {
      take();
      const char close = c == '{' ? '}' : ']';
      for (bool first = true;;) {
        const int d = next();
        if (d == close) {
          take();
          return;
        }
        if (!first) {
          if (d != ',') bad("',' expected");
          take();
        }
        first = false;
        if (c == '{') {
          if (next() != '"') bad("a name expected");
          skip(keep, depth + 1);
          if (next() != ':') bad("':' expected");
          take();
        }
        skip(keep, depth + 1);
      }
    }
    if (c == '"') {
      take();
      for (bool escaped = false;;) {
        const int d = take();
        if (d < 0) bad("a string not ended");
        if (d == '"' && !escaped) return;
        escaped = d == '\\' && !escaped;
      }
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      for (int d = c; (d >= '0' && d <= '9') || d == '-' || d == '+' || d == '.' || d == 'e' || d == 'E';
           d = in_.peek()) {
        take();
      }
      return;
    }
    for (const char* word : {"true", "false", "null"}) {
      if (c != word[0]) continue;
      for (const char* w = word; *w != '\0'; ++w) {
        if (in_.peek() != *w) bad("an unknown word");
        take();
      }
      return;
    }
    bad(c < 0 ? "the text ends too soon" : "a value expected");
  }

  // A small value (a name, a flag, a list of inputs, the set-up) as Qt reads it.
  QJsonValue small_value() {
    std::string text = "[";
    skip(&text);
    text += "]";
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array().at(0);
  }

 private:
  bool step(bool& first, char close) {
    const int c = next();
    if (c == close) {
      in_.get();
      return false;
    }
    if (!first) {
      if (c != ',') bad(std::string("',' or '") + close + "' expected");
      in_.get();
    }
    first = false;
    return true;
  }
  char32_t hex4() {
    char32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      const int c = in_.get();
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) bad("a malformed \\u escape");
      code = code * 16 + static_cast<char32_t>(digit);
    }
    return code;
  }
  static void utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  Source& in_;
};

// One run object, its '{' next: its samples gathered, then the run made.
Run read_run(JsonReader& json) {
  json.open('{', "a run is not an object");
  std::string name, started;
  bool hidden = false, times_go_back = false;
  std::optional<std::vector<int>> inputs;
  Pieces<double> times;
  std::map<std::string, Pieces<std::uint8_t>> columns;
  std::string key;
  for (bool first = true; json.member(first, key);) {
    if (key == "name") {
      name = json.small_value().toString().toStdString();
    } else if (key == "hidden") {
      hidden = json.small_value().toBool();
    } else if (key == "started") {
      const QJsonValue value = json.small_value();
      started = value.toString().toStdString();
      if (!value.isString() || !is_start_text(started)) refuse("a run's start is not a date and time with its UTC offset");
    } else if (key == "inputs") {
      inputs = signals_from_json(json.small_value());
    } else if (key == "t") {
      json.open('[', "the times of a run are not a list");
      times = {};
      for (bool first_time = true; json.element(first_time);) {
        const auto t = json.number();
        if (!t || !std::isfinite(*t)) refuse("a time is not a number");
        if (times.size() > 0 && *t < times[times.size() - 1]) times_go_back = true;
        times.push_back(*t);
      }
    } else if (key == "counts") {
      json.open('{', "the counts of a run are not an object");
      for (bool first_column = true; json.member(first_column, key);) {
        Pieces<std::uint8_t>& column = columns[key] = {};
        json.open('[', "the counts of " + key + " are not a list");
        for (bool first_count = true; json.element(first_count);) {
          const auto count = json.number();
          if (!count || !std::isfinite(*count)) refuse("a count is not a number");
          if (*count < 0 || *count > 255 || *count != std::floor(*count)) {
            refuse("a count is not a whole number 0 to 255");
          }
          column.push_back(static_cast<std::uint8_t>(*count));
        }
      }
    } else {
      json.skip();
    }
  }
  if (!inputs) refuse("the inputs are not a list");
  if (inputs->empty()) refuse("a run has no inputs");
  Run run(name, *inputs);
  run.set_hidden(hidden);
  run.set_started(std::move(started));
  std::vector<Pieces<std::uint8_t>*> taken;
  for (const int input : *inputs) {
    taken.push_back(&columns[std::string(signal_name(input))]);
    if (taken.back()->size() != times.size()) refuse("run \"" + name + "\" has columns of different lengths");
  }
  if (times_go_back) refuse("the times of run \"" + name + "\" go back");
  // The run at its exact size, each piece given back once it is in.
  run.reserve(times.size());
  std::vector<std::uint8_t> row(inputs->size());
  for (std::size_t s = 0; s < times.size(); ++s) {
    for (std::size_t c = 0; c < row.size(); ++c) row[c] = (*taken[c])[s];
    run.append(times[s], row);
    if ((s + 1) % Pieces<double>::kPiece == 0 || s + 1 == times.size()) {
      times.release_piece_of(s);
      for (Pieces<std::uint8_t>* column : taken) column->release_piece_of(s);
    }
  }
  return run;
}

// What a session file says it is: its format and its version, which are judged
// before anything else in it (a newer recorder's runs may be of another make).
struct Kind {
  std::string format;
  int version = 0;
};

// Reads the session's members; what it is goes to `kind` as soon as it is read.
// With `kind_only`, every other value is skipped and nothing else is kept.
Session read_members(JsonReader& json, Kind& kind, bool kind_only = false) {
  const int c = json.next();
  if (c != '{') {
    if (c == '[' || c == '"' || c == '-' || (c >= '0' && c <= '9')) refuse("not a JSON object");
    json.bad("'{' expected");
  }
  json.expect('{');
  Session session;
  QJsonObject analyses;  // read once the runs they name are
  std::string key;
  for (bool first = true; json.member(first, key);) {
    if (key == "format") {
      kind.format = json.small_value().toString().toStdString();
    } else if (key == "version") {
      kind.version = json.small_value().toInt(0);
    } else if (key == "setup" && !kind_only) {
      session.setup = setup_from_json(json.small_value().toObject());
    } else if (key == "runs" && !kind_only) {
      json.open('[', "the runs are not a list");
      for (bool first_run = true; json.element(first_run);) session.runs.push_back(read_run(json));
    } else if ((key == "fits" || key == "columns" || key == "annotations") && !kind_only) {
      analyses[QString::fromStdString(key)] = json.small_value();
    } else {
      json.skip();
    }
  }
  if (!kind_only && json.next() >= 0) json.bad("text after the end");
  if (!kind_only) session.analyses = analyses_from_json(analyses, session.runs.size());
  return session;
}

void judge(const Kind& kind) {
  if (kind.format != kFormat) refuse("its format is not " + std::string(kFormat));
  if (kind.version < 1) refuse("it has no version");
  if (kind.version > kSessionVersion) {
    throw std::runtime_error("this session was saved by a newer recorder (version " + std::to_string(kind.version) +
                             "); this one reads up to version " + std::to_string(kSessionVersion));
  }
}

Session read_session(Source& in) {
  JsonReader json(in);
  Kind kind;
  try {
    Session session = read_members(json, kind);
    judge(kind);
    return session;
  } catch (const std::runtime_error& refused) {
    // A part refused before the format and the version were read (a file of
    // sorted keys has them after its runs): they are looked for, and a file of
    // another make or a newer recorder is told as such.
    try {
      in.rewind();
      JsonReader again(in);
      kind = {};
      read_members(again, kind, true);
    } catch (const std::exception&) {
      throw refused;
    }
    judge(kind);
    throw;
  }
}

}  // namespace

void write_session(const Session& session, const SessionSink& out) { write_session_text(session, out); }

std::string session_bytes(const Session& session) {
  std::string bytes;
  write_session(session, [&](std::string_view text) { bytes += text; });
  return bytes;
}

Session parse_session(const std::string& bytes) {
  Source in(bytes);
  return read_session(in);
}

Session read_session_file(const std::filesystem::path& path) {
  const int fd = open_regular_file(path, kSessionMostBytes, "a session file");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  Source in(fd, kSessionMostBytes);
  return read_session(in);
}

}  // namespace korva::recorder
