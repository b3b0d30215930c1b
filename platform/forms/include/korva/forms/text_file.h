// Plain-text file output: the whole text in one piece, then CR LF, in the locale's
// encoding (UTF-8).
#pragma once

#include <QString>

namespace korva::forms {

// Creates the file at `path`, or truncates it if it exists, writes `text` followed
// by a carriage return and line feed, and closes it. A failure to open, write or
// close raises the matching RuntimeError (file_errors.h).
void write_text_file(const QString& path, const QString& text);

}  // namespace korva::forms
