// The run-time error that a failed file-system call stands for: the same numbers
// and texts whichever control or service met the failure.
#pragma once

#include "korva/automation/runtime_error.h"

namespace korva::forms {

// 76 Path not found (no such folder), 75 Path/File access error (the path names a
// folder, a name the file system refuses), 70 Permission denied (no right to read
// or write, a read-only file system), 61 Disk full, 57 Device I/O error, 67 Too
// many files; 75 for anything else.
automation::RuntimeError file_system_error(int errno_value);

}  // namespace korva::forms
