#include "korva/recorder/export.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fstream>

#include "korva/testing/comma_locale.h"
#include "korva/testing/environment.h"

namespace korva::recorder {
namespace {

Quantities shown_as(std::initializer_list<std::pair<int, Quantity>> units) {
  Quantities q{};
  for (const auto& [input, quantity] : units) q[static_cast<std::size_t>(input)] = quantity;
  return q;
}

recorder::Run two_samples() {
  recorder::Run run("Run 1", {3, 0});  // v, then temp
  const std::uint8_t a[] = {128, 40}, b[] = {8, 90};
  run.append(0, a);
  run.append(0.0125, b);
  return run;
}

const Quantity kCelsius = Quantity::calibrated({.name = "Temperature", .unit = "°C", .count_a = 40, .value_a = 20,
                                        .count_b = 90, .value_b = 60.5});

TEST(Csv, CountsThenEachValueInItsUnit) {
  EXPECT_EQ(csv_text(two_samples(), {}),
            "t_s,v,temp\n"
            "0.000000,128,40\n"
            "0.012500,8,90\n");
  EXPECT_EQ(csv_text(two_samples(), shown_as({{3, Quantity::of(Unit::Volts)}, {0, kCelsius}})),
            "t_s,v,temp,v_V,temp_C\n"
            "0.000000,128,40,2.5,20\n"
            "0.012500,8,90,0.1563,60.5\n");
}

TEST(Csv, ADecimalCommaLocaleChangesNoNumber) {
  korva::testing::isolate();
  const std::string comma = korva::testing::make_comma_locale();
  const Quantities units = shown_as({{3, Quantity::of(Unit::Volts)}, {0, kCelsius}});
  const std::string in_c = csv_text(two_samples(), units);
  ASSERT_NE(std::setlocale(LC_ALL, comma.c_str()), nullptr);
  const std::string in_comma = csv_text(two_samples(), units);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(in_comma, in_c);
}

// The workbook as a spreadsheet program reads it: Python's openpyxl gives each
// cell's type and value.
TEST(Xlsx, EveryValueIsANumericCellAndEachRunASheet) {
  const auto folder = korva::testing::make_temp_folder("xlsx");
  recorder::Run second = two_samples();
  second.rename("Run 1");  // the same name twice: the sheet names must differ
  const recorder::Run first = two_samples();
  // Two names longer than a sheet's 31 characters, alike in their first 31.
  recorder::Run long_first = two_samples(), long_second = two_samples();
  long_first.rename("Discharge of the big capacitor, first try");
  long_second.rename("Discharge of the big capacitor, second try");
  const std::string bytes =
      xlsx_bytes({&first, &second, &long_first, &long_second}, shown_as({{3, Quantity::of(Unit::Volts)}}));
  const auto file = folder / "runs.xlsx";
  std::ofstream(file, std::ios::binary) << bytes;
  const std::string script =
      "import openpyxl,sys\n"
      "b=openpyxl.load_workbook(sys.argv[1])\n"
      "print(b.sheetnames)\n"
      "for row in b[b.sheetnames[1]].iter_rows(values_only=True): print(repr(row))\n";
  const auto script_file = folder / "read.py";
  std::ofstream(script_file) << script;
  FILE* pipe = ::popen((std::string(KORVA_PYTHON) + " " + script_file.string() + " " + file.string()).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0) << out;
  EXPECT_EQ(out,
            "['Run 1', 'Run 1 (2)', 'Discharge of the big capacitor,', 'Discharge of the big capa (2)']\n"
            "('t_s', 'v', 'temp', 'v_V')\n"
            "(0, 128, 40, 2.5)\n"
            "(0.0125, 8, 90, 0.15625)\n");
}

}  // namespace
}  // namespace korva::recorder
