#include "korva/recorder/export.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QSet>
#include <QString>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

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

std::string xlsx_bytes(const std::vector<const Run*>& runs, const Quantities& quantities) {
  for (const Run* run : runs) check_units(*run, quantities);
  const PrivateFolder folder;
  const std::string path = (folder.path() / "export.xlsx").string();
  {
    Workbook book(path, folder.path().string());
    SheetNames names;
    for (const Run* run : runs) {
      const std::vector<std::string> header = column_names(*run, quantities);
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
          put(run->time(s));
          for (const Column c : run->columns()) put(run->count(s, c));
          for (const Column c : run->columns()) {
            const Quantity& quantity = quantity_of(*run, c, quantities);
            if (quantity.unit != Unit::Counts) put(quantity.value(run->count(s, c)));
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
