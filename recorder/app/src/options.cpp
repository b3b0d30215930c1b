#include "options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>

namespace korva::recorder {

std::variant<Request, Refusal> read_command_line(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QCoreApplication::translate(
      "korva::recorder::RecorderWindow", "Records, graphs and analyses the inputs of the Korvalab board."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption inputs("inputs", "The inputs to record: temp, light, r, v, ext1 to ext4.", "NAME,...");
  const QCommandLineOption rate("rate", "Samples a second, or max for the bus's pace.", "HZ");
  const QCommandLineOption seconds("seconds", "How long to record.", "S");
  const QCommandLineOption export_file("export", "Export to FILE when the recording ends (.csv, .xlsx, .png, .svg).",
                                       "FILE");
  const QCommandLineOption decimal_comma(
      "decimal-comma", "With --export FILE.csv: a table for a spreadsheet that writes 2,5 (';' between fields, "
                       "each sample's date and time first).");
  const QCommandLineOption quit("quit", "Record, export and end, without a click (needs --seconds).");
  parser.addOptions({inputs, rate, seconds, export_file, decimal_comma, quit});
  parser.addPositionalArgument("session", "A session file to open.", "[SESSION]");
  if (!parser.parse(arguments)) return Refusal{parser.errorText()};
  if (parser.isSet("help")) {
    // The recorder is opened through the launcher, which gives it the board: its
    // usage names that command, not the path of the program file.
    QString help = parser.helpText();
    const QString program = qApp ? QCoreApplication::arguments().value(0) : QStringLiteral("<executable_name>");
    const qsizetype at = program.isEmpty() ? -1 : help.indexOf(program);
    if (at >= 0 && at < help.indexOf('\n')) help.replace(at, program.size(), "korvalab recorder");
    return Refusal{help, true};
  }
  if (parser.isSet("version")) return Refusal{"recorder " + QCoreApplication::applicationVersion(), true};

  Request request;
  if (parser.isSet(inputs)) {
    for (const QString& name : parser.value(inputs).split(',', Qt::SkipEmptyParts)) {
      const auto index = signal_index(name.trimmed().toStdString());
      if (!index || *index >= kInputCount) return Refusal{"--inputs: no input is named \"" + name + "\""};
      if (std::find(request.inputs.begin(), request.inputs.end(), *index) == request.inputs.end()) {
        request.inputs.push_back(*index);
      }
    }
    if (request.inputs.empty()) return Refusal{"--inputs: name at least one input"};
  }
  if (parser.isSet(rate)) {
    bool ok = false;
    const double hz = parser.value(rate) == "max" ? 0.0 : parser.value(rate).toDouble(&ok);
    if (parser.value(rate) != "max" && (!ok || !std::isfinite(hz) || hz <= 0 || hz > 100000)) {
      return Refusal{"--rate: a number of samples a second above 0 and up to 100000, or max"};
    }
    request.rate = hz;
  }
  if (parser.isSet(seconds)) {
    bool ok = false;
    const double s = parser.value(seconds).toDouble(&ok);
    if (!ok || !std::isfinite(s) || s <= 0 || s > 1e7) return Refusal{"--seconds: a number of seconds above 0"};
    request.seconds = s;
  }
  request.export_file = parser.value(export_file);
  // Told now, not after a run of --seconds that could then not be exported.
  if (!request.export_file.isEmpty() &&
      !QStringList{"csv", "xlsx", "png", "svg"}.contains(QFileInfo(request.export_file).suffix().toLower())) {
    return Refusal{"--export: " + request.export_file + ": the recorder exports .csv, .xlsx, .png and .svg files"};
  }
  request.decimal_comma = parser.isSet(decimal_comma);
  if (request.decimal_comma && QFileInfo(request.export_file).suffix().toLower() != "csv") {
    return Refusal{"--decimal-comma is for a table: --export FILE.csv"};
  }
  request.quit = parser.isSet(quit);
  if (request.quit && !request.seconds) return Refusal{"--quit needs --seconds: how long to record"};
  const QStringList rest = parser.positionalArguments();
  if (rest.size() > 1) return Refusal{"one session file at most"};
  if (!rest.isEmpty()) request.session_file = rest.front();
  return request;
}

}  // namespace korva::recorder
