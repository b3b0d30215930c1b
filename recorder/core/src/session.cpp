#include "korva/recorder/session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cmath>
#include <stdexcept>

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
    inputs.push_back(*index);
  }
  return inputs;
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
  return QJsonObject{{"inputs", signals_json(setup.inputs)},
                     {"rate", setup.rate},
                     {"mode", QString::fromStdString(setup.mode)},
                     {"units", units}};
}

Setup setup_from_json(const QJsonObject& object) {
  Setup setup;
  setup.inputs = signals_from_json(object["inputs"]);
  setup.rate = finite_number(object["rate"], "the rate");
  if (setup.rate < 0) refuse("the rate is negative");
  setup.mode = object["mode"].toString("time").toStdString();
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
      q.calibration.count_a = finite_number(points[0].toArray()[0], "a calibration point");
      q.calibration.value_a = finite_number(points[0].toArray()[1], "a calibration point");
      q.calibration.count_b = finite_number(points[1].toArray()[0], "a calibration point");
      q.calibration.value_b = finite_number(points[1].toArray()[1], "a calibration point");
      if (const std::string problem = q.calibration.problem(); !problem.empty()) refuse(problem);
    }
  }
  return setup;
}

namespace {

QJsonObject run_object(const Run& run) {
  QJsonArray times;
  for (const double t : run.times()) times.append(t);
  QJsonObject counts;
  for (std::size_t c = 0; c < run.signal_ids().size(); ++c) {
    QJsonArray column;
    for (std::size_t s = 0; s < run.size(); ++s) column.append(run.count(s, static_cast<int>(c)));
    counts[input_name(run.signal_ids()[c])] = column;
  }
  return QJsonObject{{"name", QString::fromStdString(run.name())},
                     {"hidden", run.hidden()},
                     {"inputs", signals_json(run.signal_ids())},
                     {"t", times},
                     {"counts", counts}};
}

Run run_of(const QJsonObject& object) {
  const std::vector<int> inputs = signals_from_json(object["inputs"]);
  if (inputs.empty()) refuse("a run has no inputs");
  Run run(object["name"].toString().toStdString(), inputs);
  run.set_hidden(object["hidden"].toBool());
  const QJsonArray times = object["t"].toArray();
  std::vector<QJsonArray> columns;
  for (const int input : inputs) {
    columns.push_back(object["counts"].toObject()[input_name(input)].toArray());
    if (columns.back().size() != times.size()) refuse("run \"" + run.name() + "\" has columns of different lengths");
  }
  run.reserve(static_cast<std::size_t>(times.size()));
  std::vector<std::uint8_t> row(inputs.size());
  for (qsizetype s = 0; s < times.size(); ++s) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const double count = finite_number(columns[c][s], "a count");
      if (count < 0 || count > 255 || count != std::floor(count)) refuse("a count is not a whole number 0 to 255");
      row[c] = static_cast<std::uint8_t>(count);
    }
    const double t = finite_number(times[s], "a time");
    if (s > 0 && t < run.time(static_cast<std::size_t>(s - 1))) refuse("the times of run \"" + run.name() + "\" go back");
    run.append(t, row);
  }
  return run;
}

QJsonObject parse_object(const std::string& bytes) {
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), &error);
  if (error.error != QJsonParseError::NoError) refuse("not JSON (" + error.errorString().toStdString() + ")");
  if (!document.isObject()) refuse("not a JSON object");
  return document.object();
}

}  // namespace

std::string session_bytes(const Session& session) {
  QJsonArray runs;
  for (const Run& run : session.runs) runs.append(run_object(run));
  const QJsonObject object{{"format", kFormat},
                           {"version", kSessionVersion},
                           {"setup", setup_json(session.setup)},
                           {"runs", runs}};
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

Session parse_session(const std::string& bytes) {
  const QJsonObject object = parse_object(bytes);
  if (object["format"].toString() != QLatin1String(kFormat)) refuse("its format is not " + std::string(kFormat));
  const int version = object["version"].toInt(0);
  if (version < 1) refuse("it has no version");
  if (version > kSessionVersion) {
    throw std::runtime_error("this session was saved by a newer recorder (version " + std::to_string(version) +
                             "); this one reads up to version " + std::to_string(kSessionVersion));
  }
  Session session;
  session.setup = setup_from_json(object["setup"].toObject());
  for (const QJsonValue& run : object["runs"].toArray()) session.runs.push_back(run_of(run.toObject()));
  return session;
}

}  // namespace korva::recorder
