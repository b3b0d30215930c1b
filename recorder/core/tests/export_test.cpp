#include "korva/recorder/export.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <functional>
#include <span>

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

// What Python's openpyxl prints of the workbook `bytes` with `script`, which finds
// the workbook's path in sys.argv[1]: a spreadsheet program's reading of it.
std::string read_back(const std::string& bytes, const std::string& script) {
  const auto folder = korva::testing::make_temp_folder("xlsx");
  const auto file = folder / "runs.xlsx";
  std::ofstream(file, std::ios::binary) << bytes;
  const auto script_file = folder / "read.py";
  std::ofstream(script_file) << "import openpyxl,sys\n" << script;
  FILE* pipe = ::popen((std::string(KORVA_PYTHON) + " " + script_file.string() + " " + file.string()).c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << out;
  return out;
}

// The workbook as a spreadsheet program reads it: Python's openpyxl gives each
// cell's type and value.
TEST(Xlsx, EveryValueIsANumericCellAndEachRunASheet) {
  korva::testing::isolate();
  recorder::Run second = two_samples();
  second.rename("Run 1");  // the same name twice: the sheet names must differ
  const recorder::Run first = two_samples();
  // Two names longer than a sheet's 31 characters, alike in their first 31.
  recorder::Run long_first = two_samples(), long_second = two_samples();
  long_first.rename("Discharge of the big capacitor, first try");
  long_second.rename("Discharge of the big capacitor, second try");
  const std::string bytes =
      xlsx_bytes({&first, &second, &long_first, &long_second}, shown_as({{3, Quantity::of(Unit::Volts)}}));
  EXPECT_EQ(read_back(bytes,
                      "b=openpyxl.load_workbook(sys.argv[1])\n"
                      "print(b.sheetnames)\n"
                      "for row in b[b.sheetnames[1]].iter_rows(values_only=True): print(repr(row))\n"),
            "['Run 1', 'Run 1 (2)', 'Discharge of the big capacitor,', 'Discharge of the big capaci (2)']\n"
            "('t_s', 'v', 'temp', 'v_V')\n"
            "(0, 128, 40, 2.5)\n"
            "(0.0125, 8, 90, 0.15625)\n");
}

// A run longer than a sheet (a run of 10.5 s at the bus's pace) goes on over a
// further sheet with the header again: the first sheet full, the second starting
// at the sample after the first's last.
TEST(Xlsx, ARunLongerThanASheetGoesOnOverFurtherSheets) {
  korva::testing::isolate();
  recorder::Run run("Run 1", {3});
  const std::size_t samples = kSheetSamples + 3;
  run.reserve(samples);
  for (std::size_t s = 0; s < samples; ++s) {
    const std::uint8_t count = static_cast<std::uint8_t>(s % 251);
    run.append(static_cast<double>(s) / 1024, std::span(&count, 1));
  }
  recorder::Run after = two_samples();
  after.rename("run 1 (2)");  // taken, whatever its case, by the long run's second sheet
  // Each sheet's name and size; every row of the short sheets; the full sheet's
  // last row, from the end of its file (openpyxl would read a million rows to
  // reach it).
  EXPECT_EQ(read_back(xlsx_bytes({&run, &after}, {}),
                      "import re,zipfile\n"
                      "b=openpyxl.load_workbook(sys.argv[1],read_only=True)\n"
                      "for name in b.sheetnames:\n"
                      "  print(repr(name),b[name].max_row,b[name].max_column)\n"
                      "  if b[name].max_row<10:\n"
                      "    for row in b[name].iter_rows(values_only=True): print(' ',row)\n"
                      "tail=zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml')[-1000:].decode()\n"
                      "print(re.findall(r'<row r=\"(\\d+)\".*?<v>(.*?)</v>.*?<v>(.*?)</v>',tail)[-1])\n"),
            "'Run 1' 1048576 2\n"
            "'Run 1 (2)' 4 2\n"
            "  ('t_s', 'v')\n"
            "  (1023.9990234375, 148)\n"  // sample 1048575: 1048575 / 1024 s, 1048575 % 251
            "  (1024, 149)\n"
            "  (1024.0009765625, 150)\n"
            "'run 1 (2) (2)' 3 3\n"
            "  ('t_s', 'v', 'temp')\n"
            "  (0, 128, 40)\n"
            "  (0.0125, 8, 90)\n"
            "('1048576', '1023.998046875', '147')\n");
}

// Each name a sheet is given is one Excel opens: the characters it cannot hold
// replaced, apostrophes off its ends, at most 31 characters, and unique however
// its letters are written.
TEST(Xlsx, SheetNamesAreOnesExcelTakes) {
  korva::testing::isolate();
  const std::vector<std::string> names = {
      "Messung",
      "MESSUNG",                               // the same regardless of case
      "messung",
      "'Entladung'",                           // an apostrophe may stand neither first nor last
      "''",
      "a[b]c:d*e?f/g\\h",
      "Temperatur \u00fcber dem K\u00fchlk\u00f6rper, Messung 12",  // longer than 31 characters
      "Temperatur \u00dcBER dem K\u00fchlk\u00f6rper, Messung 12",  // the same, cut, in other letters
      "tab\there",
      "history",                               // Excel's own
      "",
      "Lauf \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
      "\U0001F600\U0001F600\U0001F600\U0001F600",  // cut between characters, never inside one
  };
  std::vector<recorder::Run> runs;
  for (const std::string& name : names) {
    runs.push_back(two_samples());
    runs.back().rename(name);
  }
  std::vector<const recorder::Run*> all;
  for (const recorder::Run& run : runs) all.push_back(&run);
  EXPECT_EQ(read_back(xlsx_bytes(all, {}),
                      "for name in openpyxl.load_workbook(sys.argv[1],read_only=True).sheetnames:\n"
                      "  print(name, len(name.encode('utf-16-le'))//2)\n"),
            "Messung 7\n"
            "MESSUNG (2) 11\n"
            "messung (3) 11\n"
            "Entladung 9\n"
            "Run 3\n"
            "a_b_c_d_e_f_g_h 15\n"
            "Temperatur \u00fcber dem K\u00fchlk\u00f6rper, 31\n"
            "Temperatur \u00dcBER dem K\u00fchlk\u00f6r (2) 31\n"
            "tab_here 8\n"
            "history (2) 11\n"
            "Run (2) 7\n"
            "Lauf \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
            "\U0001F600\U0001F600\U0001F600\U0001F600 31\n");
}

// A calibration whose line gives values that are no numbers (points at -1e308
// and 1e308: the difference overflows) is refused, never written as inf.
TEST(Export, ACalibrationWhoseValuesAreNotFiniteIsRefused) {
  korva::testing::isolate();
  const Quantity huge = Quantity::calibrated({.name = "Far", .unit = "K", .count_a = 0, .value_a = -1e308,
                                              .count_b = 255, .value_b = 1e308});
  const recorder::Run run = two_samples();
  const Quantities units = shown_as({{0, huge}});
  for (const auto& exported : {std::function<void()>([&] { csv_text(run, units); }),
                               std::function<void()>([&] { xlsx_bytes({&run}, units); })}) {
    try {
      exported();
      ADD_FAILURE() << "exported";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("the calibration of temp"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace korva::recorder
