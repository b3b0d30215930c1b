// Export of runs for other programs: CSV as korvactl writes it (with a decimal
// point, or for a spreadsheet that writes 2,5 with a decimal comma), and a
// spreadsheet whose cells are numbers, so that a spreadsheet set to a decimal comma
// reads every value as the number it is. Both give the file's bytes; the window
// saves them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "korva/recorder/lesson.h"
#include "korva/recorder/quantity.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

using Quantities = std::array<Quantity, kSignalCount>;

// The column names of a run: "t_s", each input's name (its counts), then for each
// input shown in another unit its value in that unit: NAME_V for volts (as
// korvactl's --volts), NAME_Ohm, or NAME_ and the calibration's unit in letters
// and digits only ("temp_C" for °C).
std::vector<std::string> column_names(const Run& run, const Quantities& quantities);

// The run as CSV: the header line of column_names(), then one line per sample, t_s
// in seconds with six decimals, the counts, then the values in their units (volts
// with one to four decimals, as korvactl; others in the shortest text that reads
// back as the same number), a point as the decimal separator whatever the locale,
// lines ending in LF. Throws std::runtime_error for a calibration whose values are
// not all numbers (Calibration::problem()).
std::string csv_text(const Run& run, const Quantities& quantities);

// The run as CSV for a spreadsheet set to a decimal comma (German, French, most of
// Europe), as korvactl watch --decimal-comma writes it: ';' between fields, each
// number with a comma in quotes (an import dialog may split at both), first a
// column "time", each sample's date and time by the clock and in the UTC offset of
// the run's start, to the millisecond and without the offset, so that a
// spreadsheet reads it as a date and time ("2027-01-05T08:30:12.345"); a run whose
// start is not known has no such column. After the signals come the calculated
// `columns` the run has the signals of, headed "NAME (UNIT)" (NAME alone without a
// unit), each value in the shortest text that reads back as it, an empty field
// where the formula is undefined. The CSV with a point stays as it is: the
// class's sharing reads it, a header of "t_s" first and a number in every field.
std::string csv_text_decimal_comma(const Run& run, const Quantities& quantities,
                                   const std::vector<CalculatedColumn>& columns = {});

// The rows a sheet of a workbook holds (Excel's and LibreOffice's limit), and so the
// samples of a run a sheet holds under its header row.
inline constexpr std::size_t kSheetRows = 1'048'576;
inline constexpr std::size_t kSheetSamples = kSheetRows - 1;

// The runs as an .xlsx workbook, one sheet per run named after it (the characters
// a sheet name cannot hold replaced, made unique regardless of case), the header
// row as text and every value a numeric cell; a run whose start is known has a
// first column "time", each sample's date and time as a date cell (in the start's
// UTC offset, as csv_text_decimal_comma()). A run of more than kSheetSamples
// samples goes on over further sheets, "Run 1 (2)", "Run 1 (3)", ..., each with the
// header row. Throws std::runtime_error with the reason on any failure, and for a
// calibration as csv_text() does. The calculated `columns` follow the signals as
// in csv_text_decimal_comma(), an empty cell where a value is undefined.
std::string xlsx_bytes(const std::vector<const Run*>& runs, const Quantities& quantities,
                       const std::vector<CalculatedColumn>& columns = {});

// A file name for an export of `run`: its name in letters, digits, '-', '_' and
// '.' (any other character, a space, a slash, a control character, as '_', never
// a name starting with '.' or '-'), then its start's date and time when known,
// then `extension` ("csv"): "Run_1_2027-01-05_0830.csv". At most 100 characters
// before the extension.
std::string suggested_file_name(const Run& run, std::string_view extension);

// `path` as the user typed it into a save dialog whose filter is `extension`:
// with ".extension" added when its name ends in none of the recorder's export
// extensions (.csv, .xlsx, .png, .svg, in any case), as it is otherwise.
std::string with_export_extension(const std::string& path, std::string_view extension);

}  // namespace korva::recorder
