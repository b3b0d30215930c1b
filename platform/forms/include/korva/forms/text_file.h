// Plain-text file output: the whole text in one piece, then CR LF, in the locale's
// encoding (UTF-8).
#pragma once

#include <QString>

namespace korva::forms {

// Writes `text` followed by a carriage return and line feed to the file at `path`,
// created if it does not exist. The whole text goes to a new file beside it, which
// only the user may open until the text is in, is flushed to the disk and then
// renamed over the earlier one: a save that fails (a full disk, a lost server)
// leaves the earlier file as it was, byte for byte. The file keeps its
// permissions, ACL, extended attributes and owner; a new file gets what any file
// made in that folder gets. A symbolic link stays a link, and the file it names is
// what gets replaced; but a link that another user left in a sticky folder open to
// all (/tmp) is never followed, unless the folder is theirs, and no file is ever
// made through a link. Where the folder takes no new file, the owner, ACL or
// attributes cannot be kept, or the file has other names (hard links), the file
// itself is truncated and written. Only a regular file is written: a folder, a
// device or a pipe is refused at once. A failure raises the matching RuntimeError
// (file_errors.h): a read-only file is Permission denied and is not replaced.
void write_text_file(const QString& path, const QString& text);

// Writes `bytes` as they are, the same way: what write_text_file() does with its
// text once it is encoded (a spreadsheet, a picture, a session file).
void write_file(const QString& path, const QByteArray& bytes);

}  // namespace korva::forms
