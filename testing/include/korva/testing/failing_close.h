// Test support: a close() that fails for one file, as a network or FUSE file
// system reports at close a write it could not complete (a full disk, a lost
// server). A test program that links korva_failing_close defines close() itself,
// so every library loaded into it reaches this close first; any other descriptor,
// and every descriptor while nothing is armed, goes to the C library unchanged.
#pragma once

#include <string>

namespace korva::testing {

// From now on, closing a descriptor open on `path` closes it and then fails with
// `error` (ENOSPC, EIO, ...). `path` need not exist yet; its folder must.
void fail_close_of(const std::string& path, int error);

// Every close goes to the C library again.
void stop_failing_close();

}  // namespace korva::testing
