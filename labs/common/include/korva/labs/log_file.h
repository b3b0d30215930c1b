// The save of a log box to a file (temp_logger, temp_logger_files).
#pragma once

#include <QString>

namespace korva::labs {

// Writes `text` then CR LF to `path` (created, or truncated if it exists). A
// failure is told (tell_error.h) with the error's number, its description and the
// path; the log stays in the window and nothing else changes. True when the file
// was written.
bool save_log(const QString& program, const QString& path, const QString& text);

}  // namespace korva::labs
