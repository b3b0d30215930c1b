#include "korva/recorder/export.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <time.h>

#include <QDateTime>
#include <QSet>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "korva/recorder/formula.h"
#include "korva/tools/csv_table.h"
#include "korva/tools/volts_text.h"

namespace korva::recorder {

namespace {

// The suffix of an input's column in its unit, or empty for counts.
std::string unit_suffix(const Quantity& quantity) {
  switch (quantity.unit) {
    case Unit::Counts: return {};
    case Unit::Volts: return "_V";
    case Unit::Ohms: return "_Ohm";
    case Unit::Calibrated: break;
  }
  std::string letters;
  for (const char c : quantity.calibration.unit) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) letters += c;
  }
  return "_" + (letters.empty() ? std::string("value") : letters);
}

std::string shortest(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// The value of input column `column` at `sample` in its unit, as CSV text.
std::string value_text(const Run& run, std::size_t sample, Column column, const Quantity& quantity) {
  const std::uint8_t count = run.count(sample, column);
  if (quantity.unit == Unit::Volts) return tools::volts_text(count);
  return shortest(quantity.value(count));
}

// When a run started: milliseconds since the epoch, and the UTC offset of the
// clock that took it.
struct Start {
  long long ms = 0;
  int offset_s = 0;
};
std::optional<Start> start_of(const Run& run) {
  if (run.started().empty()) return std::nullopt;
  const QDateTime when = QDateTime::fromString(QString::fromStdString(run.started()), Qt::ISODateWithMs);
  if (!when.isValid()) return std::nullopt;
  return Start{when.toMSecsSinceEpoch(), when.offsetFromUtc()};
}

// The wall clock `t` seconds after `start`, in the start's offset: the date and
// time broken down and the milliseconds; none for a time past any calendar's.
struct WallClock {
  tm when{};
  int ms = 0;
};
std::optional<WallClock> wall_clock(const Start& start, double t) {
  if (!(std::abs(t) < 1e11)) return std::nullopt;
  const long long ms = start.ms + start.offset_s * 1000LL + std::llround(t * 1000);
  const long long seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  WallClock clock;
  clock.ms = static_cast<int>(ms - seconds * 1000);
  const time_t at = static_cast<time_t>(seconds);
  if (::gmtime_r(&at, &clock.when) == nullptr) return std::nullopt;
  return clock;
}

// "2027-01-05T08:30:12.345": a date and time a spreadsheet reads as one.
std::string wall_clock_text(const WallClock& clock) {
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &clock.when);
  std::snprintf(text + n, sizeof text - n, ".%03d", clock.ms);
  return text;
}

const Quantity& quantity_of(const Run& run, Column column, const Quantities& quantities) {
  return quantities[static_cast<std::size_t>(run.signal_of(column))];
}

// A folder only this user may enter, removed with everything in it at the end of scope.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvalab-recorder-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The names of a workbook's sheets, as Excel and LibreOffice take them: at most 31
// characters (UTF-16 units, as Excel counts them), none of []:*?/\ nor a control
// character, no apostrophe at either end, not empty, not "History" (Excel's own),
// and unique regardless of case.
class SheetNames {
 public:
  // The name of the sheet for `wanted`: the name itself where it is free, else the
  // name with " (2)", " (3)", ...; `from` starts the numbers higher (the further
  // sheets of a long run are "Run 1 (2)", "Run 1 (3)", ...).
  std::string take(const std::string& wanted, int from = 0) {
    QString base;
    for (const QChar c : QString::fromStdString(wanted)) {
      base += c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"[]:*?/\\").contains(c) ? QChar('_') : c;
    }
    base = without_apostrophes(base);
    if (base.isEmpty()) base = "Run";
    for (int n = from;; n = n < 2 ? 2 : n + 1) {
      const QString suffix = n == 0 ? QString() : QString(" (%1)").arg(n);
      const QString name = without_apostrophes(cut(base, kMost - suffix.size())) + suffix;
      if (name.isEmpty() || taken_.contains(name.toCaseFolded())) continue;
      taken_.insert(name.toCaseFolded());
      return name.toStdString();
    }
  }

 private:
  static constexpr qsizetype kMost = LXW_SHEETNAME_MAX;

  static QString without_apostrophes(QString name) {
    while (name.startsWith('\'')) name.remove(0, 1);
    while (name.endsWith('\'')) name.chop(1);
    return name;
  }
  // The first `n` UTF-16 units of `name`, never half a surrogate pair.
  static QString cut(const QString& name, qsizetype n) {
    if (name.size() <= n) return name;
    if (n > 0 && name[n - 1].isHighSurrogate()) --n;
    return name.left(n);
  }

  QSet<QString> taken_{QStringLiteral("history")};
};

// A value of a calibrated input that is not finite would be "inf" in a CSV and an
// unreadable cell in a workbook: a calibration that can give one is refused.
void check_units(const Run& run, const Quantities& quantities) {
  for (const int signal : run.signal_ids()) {
    const Quantity& quantity = quantities[static_cast<std::size_t>(signal)];
    if (quantity.unit != Unit::Calibrated) continue;
    if (const std::string problem = quantity.calibration.problem(); !problem.empty()) {
      throw std::runtime_error("the calibration of " + std::string(signal_name(signal)) + " cannot be exported: " +
                               problem);
    }
  }
}

// A workbook being written, closed at the end of scope; every call's result is
// checked, and a failure raises what libxlsxwriter says with what was being done.
class Workbook {
 public:
  Workbook(const std::string& path, const std::string& scratch) {
    lxw_workbook_options options{};
    // Each row goes to the sheet's file as it is written, so a long run takes no
    // more memory than a row; the files are kept in the export's own folder.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(scratch.c_str());
    book_ = workbook_new_opt(path.c_str(), &options);
    if (book_ == nullptr) throw std::runtime_error("cannot start the spreadsheet " + path);
  }
  // A workbook given up on a failure is freed without being written.
  ~Workbook() {
    if (book_ != nullptr) lxw_workbook_free(book_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  lxw_worksheet* add_sheet(const std::string& name) {
    if (const lxw_error error = workbook_validate_sheet_name(book_, name.c_str()); error != LXW_NO_ERROR) {
      fail(error, "cannot name a sheet \"" + name + "\"");
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book_, name.c_str());
    if (sheet == nullptr) throw std::runtime_error("cannot add the sheet \"" + name + "\" to the spreadsheet");
    return sheet;
  }
  lxw_format* date_format(const char* pattern) {
    lxw_format* format = workbook_add_format(book_);
    if (format == nullptr) throw std::runtime_error("cannot add a format to the spreadsheet");
    format_set_num_format(format, pattern);
    return format;
  }
  static void check(lxw_error error, const char* what) {
    if (error != LXW_NO_ERROR) fail(error, what);
  }
  void close() {
    const lxw_error error = workbook_close(std::exchange(book_, nullptr));
    check(error, "cannot write the spreadsheet");
  }

 private:
  [[noreturn]] static void fail(lxw_error error, const std::string& what) {
    throw std::runtime_error(what + ": " + lxw_strerror(error));
  }
  lxw_workbook* book_;
};

}  // namespace

namespace {

// A calculated column as exported: its heading and a value per sample (NaN where
// it is undefined). A column whose formula does not read, or that names a signal
// the run lacks, is left out of that run.
struct ColumnValues {
  std::string heading;
  std::vector<double> values;
};

std::vector<ColumnValues> calculated(const Run& run, const Quantities& quantities,
                                     const std::vector<CalculatedColumn>& columns) {
  std::vector<ColumnValues> out;
  for (const CalculatedColumn& column : columns) {
    std::optional<Formula> formula;
    try {
      formula = Formula::read(column.formula);
    } catch (const FormulaError&) {
      continue;
    }
    if (formula->missing_in(run) >= 0) continue;
    out.push_back({column.unit.empty() ? column.name : column.name + " (" + column.unit + ")",
                   formula->values(run, quantities)});
  }
  return out;
}

// The shortest text that reads back as `value`, with a point.
std::string shortest_text(double value) {
  char text[48];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

std::vector<std::string> column_names(const Run& run, const Quantities& quantities) {
  std::vector<std::string> names{"t_s"};
  for (const int input : run.signal_ids()) names.emplace_back(signal_name(input));
  for (const int input : run.signal_ids()) {
    const std::string suffix = unit_suffix(quantities[static_cast<std::size_t>(input)]);
    if (!suffix.empty()) names.push_back(std::string(signal_name(input)) + suffix);
  }
  return names;
}

std::string csv_text(const Run& run, const Quantities& quantities) {
  check_units(run, quantities);
  std::string out;
  const std::vector<std::string> names = column_names(run, quantities);
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + names[i];
  out += '\n';
  char time[48];
  for (std::size_t s = 0; s < run.size(); ++s) {
    out.append(time, std::to_chars(time, time + sizeof time, run.time(s), std::chars_format::fixed, 6).ptr);
    for (const Column c : run.columns()) out += "," + std::to_string(run.count(s, c));
    for (const Column c : run.columns()) {
      const Quantity& quantity = quantity_of(run, c, quantities);
      if (quantity.unit != Unit::Counts) out += "," + value_text(run, s, c, quantity);
    }
    out += '\n';
  }
  return out;
}

std::string csv_text_decimal_comma(const Run& run, const Quantities& quantities,
                                   const std::vector<CalculatedColumn>& columns) {
  check_units(run, quantities);
  const std::vector<ColumnValues> extra = calculated(run, quantities, columns);
  using tools::CsvLine;
  constexpr auto kStyle = tools::CsvStyle::DecimalComma;
  const std::optional<Start> start = start_of(run);
  CsvLine header(kStyle);
  if (start) header.text("time");
  for (const std::string& name : column_names(run, quantities)) header.text(name);
  for (const ColumnValues& c : extra) header.text(c.heading);
  std::string out = header.finish();
  char time[48];
  for (std::size_t s = 0; s < run.size(); ++s) {
    CsvLine line(kStyle);
    if (start) {
      const auto clock = wall_clock(*start, run.time(s));
      line.text(clock ? wall_clock_text(*clock) : std::string());
    }
    line.number(std::string_view(time, std::to_chars(time, time + sizeof time, run.time(s), std::chars_format::fixed, 6).ptr));
    for (const Column c : run.columns()) line.text(std::to_string(run.count(s, c)));
    for (const Column c : run.columns()) {
      const Quantity& quantity = quantity_of(run, c, quantities);
      if (quantity.unit != Unit::Counts) line.number(value_text(run, s, c, quantity));
    }
    for (const ColumnValues& c : extra) {
      if (std::isnan(c.values[s])) line.text("");
      else line.number(shortest_text(c.values[s]));
    }
    out += line.finish();
  }
  return out;
}

std::string suggested_file_name(const Run& run, std::string_view extension) {
  QString name;
  // By characters, not UTF-16 units: a letter beyond the first plane is a letter.
  for (const char32_t c : QString::fromStdString(run.name()).toUcs4()) {
    const bool safe = QChar::isLetterOrNumber(c) || c == '-' || c == '_' || c == '.';
    if (safe) {
      name += QString::fromUcs4(&c, 1);
    } else if (!name.endsWith('_')) {
      name += '_';
    }
  }
  while (!name.isEmpty() && (name.startsWith('.') || name.startsWith('-') || name.startsWith('_'))) name.remove(0, 1);
  while (name.endsWith('_') || name.endsWith('.')) name.chop(1);
  if (name.isEmpty()) name = "run";
  // The first `n` UTF-16 units, never half a surrogate pair.
  const auto cut = [](const QString& text, qsizetype n) {
    if (text.size() <= n) return text;
    return text.left(n > 0 && text[n - 1].isHighSurrogate() ? n - 1 : n);
  };
  QString when;
  if (const auto start = start_of(run)) {
    if (const auto clock = wall_clock(*start, 0)) {
      char text[40];
      std::strftime(text, sizeof text, "_%Y-%m-%d_%H%M", &clock->when);
      when = QString::fromLatin1(text);
    }
  }
  return (cut(name, 100 - when.size()) + when).toStdString() + "." + std::string(extension);
}

std::string with_export_extension(const std::string& path, std::string_view extension) {
  const std::string name = std::filesystem::path(path).filename().string();
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    const QString suffix = QString::fromStdString(name.substr(dot + 1)).toLower();
    for (const char* known : {"csv", "xlsx", "png", "svg"}) {
      if (suffix == QLatin1String(known)) return path;
    }
  }
  return path + "." + std::string(extension);
}

std::string xlsx_bytes(const std::vector<const Run*>& runs, const Quantities& quantities,
                       const std::vector<CalculatedColumn>& columns) {
  for (const Run* run : runs) check_units(*run, quantities);
  const PrivateFolder folder;
  const std::string path = (folder.path() / "export.xlsx").string();
  {
    Workbook book(path, folder.path().string());
    lxw_format* date_time = book.date_format("yyyy-mm-dd hh:mm:ss.000");
    SheetNames names;
    for (const Run* run : runs) {
      const std::optional<Start> start = start_of(*run);
      std::vector<std::string> header = column_names(*run, quantities);
      if (start) header.insert(header.begin(), "time");
      const std::vector<ColumnValues> extra = calculated(*run, quantities, columns);
      for (const ColumnValues& c : extra) header.push_back(c.heading);
      std::string first;
      // A sheet holds kSheetRows rows with the header: a longer run goes on over
      // further sheets, each with the header again.
      for (std::size_t from = 0, part = 1; from < run->size() || part == 1; from += kSheetSamples, ++part) {
        const std::string name = part == 1 ? names.take(run->name()) : names.take(first, static_cast<int>(part));
        if (part == 1) first = name;
        lxw_worksheet* sheet = book.add_sheet(name);
        for (std::size_t i = 0; i < header.size(); ++i) {
          Workbook::check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(i), header[i].c_str(), nullptr),
                          "cannot write the header of a sheet");
        }
        const std::size_t to = std::min(run->size(), from + kSheetSamples);
        for (std::size_t s = from; s < to; ++s) {
          const auto row = static_cast<lxw_row_t>(s - from + 1);
          lxw_col_t col = 0;
          const auto put = [&](double value) {
            Workbook::check(worksheet_write_number(sheet, row, col++, value, nullptr), "cannot write a number");
          };
          if (start) {
            if (const auto clock = wall_clock(*start, run->time(s))) {
              const tm& w = clock->when;
              lxw_datetime cell{w.tm_year + 1900, w.tm_mon + 1, w.tm_mday, w.tm_hour, w.tm_min, w.tm_sec + clock->ms / 1000.0};
              Workbook::check(worksheet_write_datetime(sheet, row, col, &cell, date_time), "cannot write a date and time");
            }
            ++col;
          }
          put(run->time(s));
          for (const Column c : run->columns()) put(run->count(s, c));
          for (const Column c : run->columns()) {
            const Quantity& quantity = quantity_of(*run, c, quantities);
            if (quantity.unit != Unit::Counts) put(quantity.value(run->count(s, c)));
          }
          for (const ColumnValues& c : extra) {
            // An undefined value is an empty cell.
            if (std::isnan(c.values[s])) ++col;
            else put(c.values[s]);
          }
        }
      }
    }
    book.close();
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw std::runtime_error("cannot read back the spreadsheet");
  return bytes;
}

}  // namespace korva::recorder
