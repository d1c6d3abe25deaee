#pragma once

// What csv2tav's main does first on POSIX systems.

namespace csvtotav {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, the
// way GNU programs do: 0 for writing only, 1 and 2 for reading only, so
// that a use of a stream the caller closed still fails ("I/O error -9"),
// and no file the program opens later takes a standard stream's number
// (a message on standard error would go into it, or standard output would
// be the point list). Call first thing.
void OpenClosedStandardStreams();

}  // namespace csvtotav
