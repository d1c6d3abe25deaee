#pragma once

// The POSIX file layer's failure codes.

#include "file_system.h"

namespace csvtotav {

// The code the POSIX file layer gives for a failure with the error number
// `error` (its table is in core/posix/file_system.cpp), which it keeps for
// PlatformFileSystem().DescribeLastFailure() on the calling thread. Example:
// EROFS gives 5, described as "Read-only file system"; EIO gives -5.
IoCode IoCodeOfErrno(int error);

}  // namespace csvtotav
