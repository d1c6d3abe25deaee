#pragma once

// The box script file: every line ends in CR LF; a BOX line names the two
// corners of a square of side 2h centred on a point. Every failure here is
// said of the box script file (FailureFile::kBoxScript).

#include <cstddef>
#include <string>
#include <string_view>

#include "block_writer.h"
#include "file_system.h"
#include "thread_separation.h"

namespace csvtotav {

// Bytes per write to the box script file in the window's runs.
inline constexpr std::size_t kBoxScriptBlockSize = 128;

// The run's writer: whole blocks reach the file as they fill, and the rest
// at close; on a terminal every line reaches it at its line end, for the
// person watching it. Any other character device (/dev/null, NUL) takes
// blocks like a file: no one watches it, and a system call per line would
// make the run many times slower. A
// writer destroyed without CloseBoxScriptWriter still passes the rest and
// closes the file, dropping any failure (as a failed run does). Aligned to
// lines of its own: with a second thread its count changes for every line
// while the run's thread changes its reader's state beside it on the stack.
struct alignas(kThreadSeparation) BoxScriptWriter {
    BlockWriter blocks;
    bool lineAtOnce = false;
};

// Creates (or empties) the file and makes a writer over it. Throws
// RunFailure with IoFailureMessage of the failure, 105 for a file of unknown
// kind (closed again), 32 where `beingRead` is open on the same file.
BoxScriptWriter CreateBoxScriptWriter(const std::string& name, FileHandle beingRead,
                                      std::size_t blockSize = kBoxScriptBlockSize);

// Appends the text and CR LF. A failed write drops its bytes and throws
// RunFailure with IoFailureMessage of the code.
void WriteScriptLine(BoxScriptWriter& writer, std::string_view text);

// Passes the remaining bytes to the file and closes it, also when that write
// failed; throws RunFailure for the first failure of the two. Does nothing
// for a writer already closed, or holding no file.
void CloseBoxScriptWriter(BoxScriptWriter& writer);

// WriteScriptLine(writer, FormatBoxLine(x, y, h)), formatting straight into
// the writer's buffer where the longest line fits. Call under an
// ExtendedPrecisionScope, with the current separator.
void WriteBoxLine(BoxScriptWriter& writer, double x, double y, double h, char separator);

}  // namespace csvtotav
