#include "korva/recorder/export.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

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
std::string value_text(const Run& run, std::size_t sample, int column, const Quantity& quantity) {
  const std::uint8_t count = run.count(sample, column);
  if (quantity.unit == Unit::Volts) return tools::volts_text(count);
  return shortest(quantity.value(count));
}

const Quantity& quantity_of(const Run& run, int column, const Quantities& quantities) {
  return quantities[static_cast<std::size_t>(run.signal_ids()[static_cast<std::size_t>(column)])];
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

// A sheet name Excel and LibreOffice take: at most 31 characters, none of []:*?/\,
// not empty, and unique in the workbook.
std::string sheet_name(const std::string& run_name, std::set<std::string>& taken) {
  std::string base;
  for (const char c : run_name) base += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '_';
  if (base.empty()) base = "Run";
  // Cut on a character boundary of UTF-8, leaving room for a " (n)" suffix.
  auto cut = [](std::string s, std::size_t n) {
    if (s.size() <= n) return s;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
  };
  std::string name = cut(base, 31);
  for (int n = 2; taken.count(name) != 0; ++n) name = cut(base, 25) + " (" + std::to_string(n) + ")";
  taken.insert(name);
  return name;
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
  std::string out;
  const std::vector<std::string> names = column_names(run, quantities);
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + names[i];
  out += '\n';
  const int columns = static_cast<int>(run.signal_ids().size());
  char time[48];
  for (std::size_t s = 0; s < run.size(); ++s) {
    out.append(time, std::to_chars(time, time + sizeof time, run.time(s), std::chars_format::fixed, 6).ptr);
    for (int c = 0; c < columns; ++c) out += "," + std::to_string(run.count(s, c));
    for (int c = 0; c < columns; ++c) {
      const Quantity& quantity = quantity_of(run, c, quantities);
      if (quantity.unit != Unit::Counts) out += "," + value_text(run, s, c, quantity);
    }
    out += '\n';
  }
  return out;
}

std::string xlsx_bytes(const std::vector<const Run*>& runs, const Quantities& quantities) {
  const PrivateFolder folder;
  const std::string path = (folder.path() / "export.xlsx").string();
  lxw_workbook* book = workbook_new(path.c_str());
  if (book == nullptr) throw std::runtime_error("cannot start the spreadsheet");
  std::set<std::string> taken;
  for (const Run* run : runs) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheet_name(run->name(), taken).c_str());
    if (sheet == nullptr) {
      workbook_close(book);
      throw std::runtime_error("cannot add a sheet for run " + run->name());
    }
    const std::vector<std::string> names = column_names(*run, quantities);
    for (std::size_t i = 0; i < names.size(); ++i) {
      worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(i), names[i].c_str(), nullptr);
    }
    const int columns = static_cast<int>(run->signal_ids().size());
    for (std::size_t s = 0; s < run->size(); ++s) {
      const auto row = static_cast<lxw_row_t>(s + 1);
      lxw_col_t col = 0;
      worksheet_write_number(sheet, row, col++, run->time(s), nullptr);
      for (int c = 0; c < columns; ++c) worksheet_write_number(sheet, row, col++, run->count(s, c), nullptr);
      for (int c = 0; c < columns; ++c) {
        const Quantity& quantity = quantity_of(*run, c, quantities);
        if (quantity.unit != Unit::Counts) {
          worksheet_write_number(sheet, row, col++, quantity.value(run->count(s, c)), nullptr);
        }
      }
    }
  }
  if (const lxw_error error = workbook_close(book); error != LXW_NO_ERROR) {
    throw std::runtime_error(std::string("cannot write the spreadsheet: ") + lxw_strerror(error));
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw std::runtime_error("cannot read back the spreadsheet");
  return bytes;
}

}  // namespace korva::recorder
