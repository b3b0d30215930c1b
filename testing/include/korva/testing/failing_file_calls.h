// Test support: file calls that fail for one file, as a full disk or a lost
// server makes them fail: a write that cannot be flushed, an fsync, a close (a
// network or FUSE file system reports there a write it could not complete), a
// rename. A test program that links korva_failing_file_calls defines write(),
// fsync(), close(), rename() and renameat() itself, so every library loaded into it reaches
// these first; any other file, and every call while nothing is armed, goes to the
// C library unchanged.
#pragma once

#include <functional>
#include <string>

namespace korva::testing {

enum class FileCall { Write, Fsync, Close, Rename };

// From now on `call` fails with `error` (ENOSPC, EIO, ...) on the file at `path`
// and on every file beside it, in the same folder: the new file that a save writes
// before it takes the old one's place. A failing write writes nothing, a failing
// fsync syncs nothing, a failing close closes the descriptor, a failing rename
// onto a file of that folder renames nothing. `path` need not exist yet; its folder must.
// Arming one call leaves the others working.
void fail_file_call(FileCall call, const std::string& path, int error);

// From now on `seen` is called with the descriptor before each write to the file
// at `path` or to any file beside it: what the file is while it is written.
void watch_writes(const std::string& path, std::function<void(int fd)> seen);

// Every file call goes to the C library again, and no write is watched.
void stop_failing_file_calls();

}  // namespace korva::testing
