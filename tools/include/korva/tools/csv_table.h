// The tools' CSV tables (korvactl watch), written as the Python module writes
// them: a time a spreadsheet reads as a date and time, the seconds since the
// first sample, then the counts and volts. Two styles: ',' between fields with
// a decimal point, or for a spreadsheet that writes 2,5 (most of Europe) ';'
// between fields and a decimal comma, each such number in quotes, since an
// import dialog may split at commas and semicolons alike.
#pragma once

#include <time.h>

#include <string>
#include <string_view>

namespace korva::tools {

enum class CsvStyle { DecimalPoint, DecimalComma };

// One line of a table, built field by field.
class CsvLine {
 public:
  explicit CsvLine(CsvStyle style) : style_(style) {}

  // A field as it is: a name, a time, a count (quoted when it holds a
  // separator of either kind, a quote or a line end).
  CsvLine& text(std::string_view field);
  // A number written with a point ("2.5"), in the table's style.
  CsvLine& number(std::string_view decimal);
  // The line with its line feed.
  std::string finish() const { return line_ + "\n"; }

 private:
  CsvStyle style_;
  std::string line_;
  bool empty_ = true;
};

// A moment as local time, ISO 8601 with milliseconds and no UTC offset
// (2026-03-02T14:05:00.123): with an offset, spreadsheets take it as text.
std::string local_time_text(const timespec& realtime);

// Seconds to the millisecond with no trailing zeros: 0, 0.5, 1.25, 60.
std::string seconds_text(long long nanoseconds);

}  // namespace korva::tools
