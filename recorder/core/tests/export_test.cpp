#include "korva/recorder/export.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <filesystem>
#include <cstdlib>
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

// A run that started at a known moment, by a clock an hour ahead of UTC.
recorder::Run started_run() {
  recorder::Run run = two_samples();
  run.set_started("2027-01-05T08:30:12.345+01:00");
  return run;
}

// The decimal-comma table: ';' between fields, every number with a comma quoted
// (an import dialog that splits at commas too keeps it whole), the date and time
// of each sample first, by the clock of the run's start; without a start, no
// such column.
TEST(Csv, TheDecimalCommaFormHasSemicolonsCommasAndEachSamplesDateAndTime) {
  const Quantities units = shown_as({{3, Quantity::of(Unit::Volts)}, {0, kCelsius}});
  EXPECT_EQ(csv_text_decimal_comma(started_run(), units),
            "time;t_s;v;temp;v_V;temp_C\n"
            "2027-01-05T08:30:12.345;\"0,000000\";128;40;\"2,5\";20\n"
            "2027-01-05T08:30:12.358;\"0,012500\";8;90;\"0,1563\";\"60,5\"\n");
  EXPECT_EQ(csv_text_decimal_comma(two_samples(), {}),
            "t_s;v;temp\n"
            "\"0,000000\";128;40\n"
            "\"0,012500\";8;90\n");
  // A run over midnight, by a clock behind UTC: the date goes on at the clock's midnight.
  recorder::Run late("late", {3});
  late.set_started("2026-12-31T23:59:59.500-05:30");
  const std::uint8_t count = 1;
  late.append(0, std::span(&count, 1));
  late.append(0.75, std::span(&count, 1));
  EXPECT_EQ(csv_text_decimal_comma(late, {}),
            "time;t_s;v\n"
            "2026-12-31T23:59:59.500;\"0,000000\";1\n"
            "2027-01-01T00:00:00.250;\"0,750000\";1\n");
}

// A run's calculated columns follow its signals in the decimal-comma table and
// the workbook, headed by name and unit, empty where undefined (1 / (v - 8) at
// v = 8); a column naming a signal the run lacks, or not reading, is left out.
const std::vector<CalculatedColumn> kColumns = {
    {"h", "1 / (v - 8)", "1/count"}, {"d", "2 * v + 0.5", ""}, {"l", "light", "counts"}, {"x", "2v", ""}};

TEST(Csv, TheDecimalCommaFormCarriesTheCalculatedColumns) {
  EXPECT_EQ(csv_text_decimal_comma(two_samples(), {}, kColumns),
            "t_s;v;temp;h (1/count);d\n"
            "\"0,000000\";128;40;\"0,008333333333333333\";\"256,5\"\n"
            "\"0,012500\";8;90;;\"16,5\"\n");
}

// A name to suggest for a run's export: a file name on any system, with the
// run's start when known.
TEST(Export, ASuggestedFileNameIsTheRunsInSafeCharactersWithItsStart) {
  const struct {
    const char* name;
    const char* started;
    const char* suggested;
  } rows[] = {
      {"Run 1", "2027-01-05T08:30:12.345+01:00", "Run_1_2027-01-05_0830.csv"},
      {"Run 1", "", "Run_1.csv"},
      {"../../etc/passwd", "", "etc_passwd.csv"},
      {"Entladung über 1 kΩ", "2027-01-05T23:59:59Z", "Entladung_über_1_kΩ_2027-01-05_2359.csv"},
      {"a\tb\nc: d*e?f", "", "a_b_c_d_e_f.csv"},
      {"-rf .hidden", "", "rf_.hidden.csv"},
      {"   ", "", "run.csv"},
      {"", "2027-01-05T08:30:00-05:30", "run_2027-01-05_0830.csv"},
  };
  for (const auto& row : rows) {
    recorder::Run run(row.name, {3});
    run.set_started(row.started);
    EXPECT_EQ(suggested_file_name(run, "csv"), row.suggested) << row.name;
  }
  recorder::Run longest(std::string(300, 'x'), {3});
  longest.set_started("2027-01-05T08:30:00Z");
  const std::string name = suggested_file_name(longest, "xlsx");
  EXPECT_EQ(name, std::string(84, 'x') + "_2027-01-05_0830.xlsx");
  // Cut between characters, never inside one: 84 units end in half of a CJK
  // ideograph beyond the first plane (a letter, so kept).
  std::string wide_name = std::string(83, 'x');
  for (int i = 0; i < 20; ++i) wide_name += "\U00020000";
  recorder::Run wide(wide_name, {3});
  wide.set_started("2027-01-05T08:30:00Z");
  EXPECT_EQ(suggested_file_name(wide, "csv"), std::string(83, 'x') + "_2027-01-05_0830.csv");
  wide.rename("Lauf \U00020000");
  EXPECT_EQ(suggested_file_name(wide, "csv"), "Lauf_\U00020000_2027-01-05_0830.csv");
}

// A name typed without an extension into the save dialog gets its filter's;
// one that has an extension the recorder exports keeps it.
TEST(Export, ABareNameGetsTheChosenFiltersExtension) {
  const std::pair<const char*, const char*> rows[] = {
      {"lesson", "lesson.csv"},
      {"/home/anna/lesson", "/home/anna/lesson.csv"},
      {"lesson.csv", "lesson.csv"},
      {"LESSON.CSV", "LESSON.CSV"},
      {"lesson.xlsx", "lesson.xlsx"},  // another format asked for by name: exported as that
      {"lesson.v2", "lesson.v2.csv"},
      {"/home/anna/my.data/lesson", "/home/anna/my.data/lesson.csv"},
      {".csv", ".csv.csv"},
  };
  for (const auto& [typed, path] : rows) EXPECT_EQ(with_export_extension(typed, "csv"), path) << typed;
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

// The calculated columns in the workbook, in the units the signals are shown in.
TEST(Xlsx, TheCalculatedColumnsAreNumbersAfterTheSignals) {
  korva::testing::isolate();
  const recorder::Run run = two_samples();
  EXPECT_EQ(read_back(xlsx_bytes({&run}, shown_as({{3, Quantity::of(Unit::Volts)}}), {{"w", "v * 2", "V"}, {"h", "1 / (v - 0.15625)", "1/V"}}),
                      "s=openpyxl.load_workbook(sys.argv[1]).active\n"
                      "for row in s.iter_rows(values_only=True): print(repr(row))\n"),
            "('t_s', 'v', 'temp', 'v_V', 'w (V)', 'h (1/V)')\n"
            "(0, 128, 40, 2.5, 5, 0.4266666666666667)\n"
            "(0.0125, 8, 90, 0.15625, 0.3125, None)\n");
}

// A run whose start is known has each sample's date and time in a first column,
// as date cells a spreadsheet shows and computes with.
TEST(Xlsx, ARunsStartGivesEachSampleItsDateAndTime) {
  korva::testing::isolate();
  const recorder::Run run = started_run();
  EXPECT_EQ(read_back(xlsx_bytes({&run}, shown_as({{3, Quantity::of(Unit::Volts)}})),
                      "s=openpyxl.load_workbook(sys.argv[1]).active\n"
                      "for row in s.iter_rows(values_only=True): print(repr(row))\n"
                      "print(s['A2'].is_date)\n"),
            "('time', 't_s', 'v', 'temp', 'v_V')\n"
            "(datetime.datetime(2027, 1, 5, 8, 30, 12, 345000), 0, 128, 40, 2.5)\n"
            "(datetime.datetime(2027, 1, 5, 8, 30, 12, 358000), 0.0125, 8, 90, 0.15625)\n"
            "True\n");
}

// The decimal-comma table opened by LibreOffice Calc under a German locale, as a
// teacher's PC opens it, with a headless conversion's separator (';' alone) and
// with the import dialog's default (',', ';' and tab): every number a number,
// the time a date and time. Calc converts it to .xlsx, which openpyxl reads back.
// Runs only where LibreOffice Calc (libreoffice-calc-nogui) is installed.
TEST(Csv, LibreOfficeCalcInGermanReadsTheDecimalCommaTableAsNumbers) {
  if (::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice Calc is not installed";
  const auto folder = korva::testing::isolate() / "calc";
  std::filesystem::create_directories(folder);
  const auto table = folder / "run.csv";
  std::ofstream(table, std::ios::binary)
      << csv_text_decimal_comma(started_run(), shown_as({{3, Quantity::of(Unit::Volts)}, {0, kCelsius}}));
  for (const char* separators : {"59", "44/59/9"}) {
    SCOPED_TRACE(separators);
    const auto out = folder / (std::string("xlsx-") + (separators[2] == '\0' ? "semicolon" : "dialog"));
    const std::string command = "env LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 soffice -env:UserInstallation=file://" +
                                (folder / "libreoffice").string() + " --headless --infilter=CSV:" + separators +
                                ",34,76,1 --convert-to xlsx --outdir " + out.string() + " " + table.string() +
                                " >" + (folder / "soffice.log").string() + " 2>&1";
    ASSERT_EQ(::system(command.c_str()), 0) << command;
    std::ifstream in(out / "run.xlsx", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << "no workbook from " << command;
    EXPECT_EQ(read_back(bytes,
                        "import datetime\n"
                        "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
                        "  print(repr(row))\n"),
              "('time', 't_s', 'v', 'temp', 'v_V', 'temp_C')\n"
              "(datetime.datetime(2027, 1, 5, 8, 30, 12, 345000), 0, 128, 40, 2.5, 20)\n"
              "(datetime.datetime(2027, 1, 5, 8, 30, 12, 358000), 0.0125, 8, 90, 0.1563, 60.5)\n");
  }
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
