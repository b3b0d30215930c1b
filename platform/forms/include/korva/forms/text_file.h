// Plain-text file output: the whole text in one piece, then CR LF, in the locale's
// encoding (UTF-8).
#pragma once

#include <QString>

namespace korva::forms {

// Writes `text` followed by a carriage return and line feed to the file at `path`,
// created if it does not exist. The whole text goes to a new file beside it, which
// is flushed to the disk and then renamed over the earlier one: a save that fails
// (a full disk, a lost server) leaves the earlier file as it was, byte for byte.
// The file keeps its permissions and owner; a symbolic link stays a link, and the
// file it names is what gets replaced. Where the folder takes no new file, the
// owner cannot be kept, or the file has other names (hard links), the file itself
// is truncated and written, and a device or a pipe is simply written to. A failure
// raises the matching RuntimeError (file_errors.h): a read-only file is Permission
// denied and is not replaced.
void write_text_file(const QString& path, const QString& text);

}  // namespace korva::forms
