#pragma once

#include <string>

#include "file_system.h"
#include "run_failure.h"

namespace csvtotav {

// The message of a failed file operation: "File not found" (2), "Invalid
// filename" (3), "Too many open files" (4), "File access denied" (5), "Read
// beyond end of file" (100), "Disk full" (101), "Invalid numeric input"
// (106), and "I/O error <code>" for every other code, in decimal with a
// minus sign where negative. Example: 112 gives "I/O error 112".
std::string IoFailureMessage(IoCode code);

// The failure of a file operation that gave `code`: IoFailureMessage of the
// code, said of `file`, carrying the code. Example: 112 from a write to the
// box script gives "I/O error 112", said of kBoxScript, with Code() 112.
RunFailure IoFailure(IoCode code, FailureFile file = FailureFile::kNone);

// The failure of opening or creating a file through the current file layer:
// IoFailure of the code, and for "Invalid filename"
// and "File access denied", whose words say little of why, the layer's
// DescribeLastFailure as its SystemDescription. Call right after the
// failed call, on its thread. Example: 5 from a file on a read-only file
// system gives "File access denied", described as "Read-only file system".
RunFailure OpenFailure(IoCode code, FailureFile file);

}  // namespace csvtotav
