#pragma once

// The point list file: bytes fall into lines at LF, every CR is dropped, a
// byte 26 at the start of a line ends the data, and a line is split at its
// last comma into an x text and a y text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "extended.h"
#include "file_system.h"
#include "number_text.h"
#include "point.h"
#include "point_block.h"

namespace csvtotav {

// Reads one open point list file, one line at a time, through its
// PointBlock. Made for one run; it does not own or close the file. Only one line is held
// whole, so memory does not grow with the file. Its points are read with
// `separator`, the process's decimal separator as a run reads it once where
// it starts (it does not change during a run).
struct PointListReader {
    explicit PointListReader(FileHandle file, std::size_t blockSize = kPointListBlockSize,
                             char separator = DecimalSeparator());

    PointBlock block;
    char separator;
    bool plainLines;               // TakePlainPoint may take lines read with this separator
    bool atLineStart = true;       // no byte of the current line taken yet
    std::uint64_t lineNumber = 0;  // of the line taken last or being taken, from 1; every LF ends one
    // kLongestPointListLine; a test may set a smaller one, but no smaller
    // than 64: the plain lines TakePlainPoint takes are shorter.
    std::size_t longestLine = kLongestPointListLine;
    std::string line;  // the line ReadNextPoint works on
};

struct PointTexts {
    std::string_view x;
    std::string_view y;
};

// The next line's text without its CRs, its LF consumed; empty at the end of
// the data and where a byte 26 starts the line (which ends the data, the 26
// not taken). Throws RunFailure with IoFailureMessage of a failed read, and
// with "Line longer than 67108864 bytes" (the reader's longestLine) and the
// line's number as soon as the text would be longer, before it is held.
// Failures are said of the point list file.
std::string ReadPointLine(PointListReader& reader);
void ReadPointLine(PointListReader& reader, std::string& text);

// True when no data remains (the end of the file, or a byte 26 next); takes
// nothing. Throws RunFailure with IoFailureMessage of a failed read, said of
// the point list file.
bool AtEndOfPoints(PointListReader& reader);

// Splits at the last comma: "1,2,3" gives x "1,2" and y "3". Nothing without
// a comma; nothing is trimmed.
std::optional<PointTexts> SplitPointLine(std::string_view text);

// ReadNextPoint's shortcut, public so that tests can hold it against the
// step-by-step reading. Takes the next line straight from the buffer where
// it is of the plain shape: a plain x text, one comma, a plain y text (as
// ScanCoordinate reads them with the reader's separator), then LF or CR LF,
// all within the buffer's remaining bytes, where the separator is plain to a
// number text and none of ",", CR, LF and 26 (the reader's plainLines).
// Such a line gives the point ReadNextPointByLine would give. False, taking
// nothing, for every other line and separator. Call under an
// ExtendedPrecisionScope.
bool TakePlainPoint(PointListReader& reader, Point& point);

// Reads the next line's text and gives its point, or nothing for an empty
// line or one without a comma: ReadPointLine, SplitPointLine, then
// NarrowToDouble(ParseDecimal(...)) of the x text before the y text is
// looked at. Throws RunFailure from ReadPointLine, ParseDecimal or
// NarrowToDouble; a number's failure is said of the point list file and the
// line's number.
std::optional<Point> ReadNextPointByLine(PointListReader& reader);

// The point of the next line, or nothing: ReadNextPointByLine, where
// TakePlainPoint does not take the line with the same result. Throws as
// ReadNextPointByLine does. Example: "1,1\n2,2\r\n3,x\n" fails on its third
// call with "'x' is not a valid floating point value" on line 3. Inline, so
// that a run's loop pays no call for the shortcut's choice.
inline std::optional<Point> ReadNextPoint(PointListReader& reader)
{
    ExtendedPrecisionScope precision;  // TakePlainPoint's; within a run's it costs one FNSTCW
    if (Point point; TakePlainPoint(reader, point)) {
        return point;
    }
    return ReadNextPointByLine(reader);
}

}  // namespace csvtotav
