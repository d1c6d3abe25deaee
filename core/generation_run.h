#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "box_script.h"
#include "point_fields.h"
#include "point_list.h"

namespace csvtotav {

// How far a run has come: bytes read from the point list file so far, and
// points read so far, each with its BOX line written into the writer's
// buffer (or, with a second thread, handed over to be).
struct RunProgress {
    std::uint64_t bytesRead = 0;
    std::uint64_t pointsRead = 0;
};

// The window's runs take the defaults: 128-byte blocks, no progress calls.
struct RunOptions {
    std::size_t readBlockSize = kPointListBlockSize;
    std::size_t writeBlockSize = kBoxScriptBlockSize;
    // BOX lines are formatted and written on a second thread while the next
    // points are read. The script's bytes, the writes that carry them and
    // the failure shown are the same as on one thread.
    bool secondThread = false;
    // When set, called during the points every kProgressInterval lines read
    // (and never otherwise); it must not throw. Deciding whether and how
    // often to show anything is the caller's affair.
    std::function<void(const RunProgress&)> progress;
    // When set, called with every point as it is read, in the order of the
    // file and on the run's own thread (with a second thread as well), before
    // its BOX line is written; it must not throw. A preview drawn from it
    // needs no second reading of the point list file.
    std::function<void(const Point&)> pointRead;
    // When set, the points are read as fields (FieldReader) instead of as
    // lines split at their last comma. A header record is read, and the
    // columns it names are found, before the box script file is created.
    std::optional<FieldLayout> fields;
    // When set, called once the point list file is open (and its header
    // read, in field mode), right before the box script file is created:
    // the place to create another output that only a run that got this far
    // may touch. A RunFailure it throws stops the run there, the box script
    // untouched.
    std::function<void()> beforeScript;
    // When set, called right before the box script file is created (or
    // emptied), so that from the call on a caller counts the script as
    // touched: a caller that marked it only after the creation would leave
    // a moment in which the file on disk is emptied but said untouched. It
    // must not throw.
    std::function<void()> creatingScript;
    // When set, called once the box script file is created (or emptied),
    // before any byte is written to it: the place to create another output
    // that a run which could not create its script must leave as it was.
    // It must not throw.
    std::function<void()> scriptCreated;
};

// Lines between two progress calls: rare enough to cost nothing per line,
// frequent enough (some hundred calls a second) for a smooth display.
inline constexpr std::uint64_t kProgressInterval = 16384;

// h of the BOX lines, half the box size: NarrowToDouble of ParseDecimal of
// the text divided by two in extended precision, so that a size between the
// largest double and twice that still has a half. Throws RunFailure as
// ParseDecimal and NarrowToDouble do, said of no file. Example: "3e308"
// gives 1.5e308; "4e308" throws "Floating point overflow".
double HalfBoxSize(std::string_view boxSizeText);

// HalfBoxSize with `separator` in place of the process's.
double HalfBoxSize(std::string_view boxSizeText, char separator);

// The generation run: opens the point list file, creates (or empties) the
// box script file, writes the preamble (its sixth line "COLOR " and the
// colour text as given), reads the box size, writes one BOX line per point
// and the postamble, and closes both files. Throws RunFailure at the first
// failure, after closing what it holds open; the box script then keeps every
// byte written before the failure, and the point list file is never written.
// The failure names the file it concerns (none for the box size text) and,
// for a number or the length of a point list line (kLongestPointListLine),
// the line's number. A failure to allocate memory anywhere in the run is
// "Out of memory", said of no file.
void GenerateBoxScript(const std::string& pointListName, const std::string& boxScriptName,
                       const std::string& boxSizeText, const std::string& colorCodeText,
                       const RunOptions& options = {});

// The same run with the box size read already, for a caller that reads it
// before touching any file (csv2tav refuses a size that is no number as a
// usage error): `halfBoxSize` is HalfBoxSize of the size text under the
// decimal separator the run is made with. Its script is the bytes the run
// above writes with that text.
void GenerateBoxScript(const std::string& pointListName, const std::string& boxScriptName, double halfBoxSize,
                       const std::string& colorCodeText, const RunOptions& options = {});

}  // namespace csvtotav
