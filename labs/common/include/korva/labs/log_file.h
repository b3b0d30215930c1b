// The save of a log box to a file (temp_logger, temp_logger_files).
#pragma once

#include <QString>

namespace korva::labs {

// Where a program saves its log: what a failed save advises depends on it.
enum class SavePlace {
  Fixed,   // always the same file (temp_logger's DataLog.txt in the home folder)
  Chosen,  // the folder and file the user chose (temp_logger_files)
};

// Writes `text` then CR LF to `path` (forms::write_text_file: a save that fails
// leaves an earlier file whole). A failure is told (tell_error.h) with the error's
// number, its description, the path and what the user can do at that place; the
// log stays in the window and nothing else changes. True when the file was written.
bool save_log(const QString& program, const QString& path, const QString& text, SavePlace place);

}  // namespace korva::labs
