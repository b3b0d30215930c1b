#include "korva/tools/csv_table.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace korva::tools {

CsvLine& CsvLine::text(std::string_view field) {
  if (!empty_) line_ += style_ == CsvStyle::DecimalComma ? ';' : ',';
  empty_ = false;
  if (field.find_first_of(",;\"\r\n") == std::string_view::npos) {
    line_ += field;
    return *this;
  }
  line_ += '"';
  for (char c : field) line_ += c == '"' ? std::string("\"\"") : std::string(1, c);
  line_ += '"';
  return *this;
}

CsvLine& CsvLine::number(std::string_view decimal) {
  if (style_ == CsvStyle::DecimalPoint) return text(decimal);
  std::string comma(decimal);
  for (char& c : comma)
    if (c == '.') c = ',';
  return text(comma);
}

std::string local_time_text(const timespec& realtime) {
  tm local{};
  localtime_r(&realtime.tv_sec, &local);
  char text[48];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  std::snprintf(text + n, sizeof text - n, ".%03ld", realtime.tv_nsec / 1000000);
  return text;
}

std::string seconds_text(long long nanoseconds) {
  const long long ms = (nanoseconds + (nanoseconds < 0 ? -500000 : 500000)) / 1000000;
  std::string text = std::to_string(std::llabs(ms) / 1000);
  if (const long long fraction = std::llabs(ms) % 1000; fraction != 0) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%03lld", fraction);
    text += digits;
    while (text.back() == '0') text.pop_back();
  }
  return (ms < 0 ? "-" : "") + text;
}

}  // namespace korva::tools
