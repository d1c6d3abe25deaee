#pragma once

#include <string>

#include "file_system.h"

namespace csvtotav {

// The message of a failed file operation: "File not found" (2), "Invalid
// filename" (3), "Too many open files" (4), "File access denied" (5), "Read
// beyond end of file" (100), "Disk full" (101), "Invalid numeric input"
// (106), and "I/O error <code>" for every other code, in decimal with a
// minus sign where negative. Example: 112 gives "I/O error 112".
std::string IoFailureMessage(IoCode code);

}  // namespace csvtotav
