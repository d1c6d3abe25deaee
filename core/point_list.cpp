#include "point_list.h"

#include <charconv>
#include <cstring>

#include "coordinate_scan.h"
#include "extended.h"
#include "io_failure.h"
#include "number_text.h"
#include "point_block.h"
#include "run_failure.h"

namespace csvtotav {

namespace {

// The separators with which TakePlainPoint may take lines, the one place
// this is decided. A plain line is read as ReadNextPointByLine reads it
// where its separator is plain to a number text and none of the bytes a line
// holds apart from its texts: the comma that splits it, the CR that never
// reaches a text, the LF that ends it and the 26 that ends the data at its
// start (a plain line starts with a sign, a digit or the separator).
bool IsPlainLineSeparator(char separator)
{
    return IsPlainSeparator(separator) && separator != ',' && separator != '\r' && separator != '\n' &&
           separator != kEndOfData;
}

// Appends [begin, end) less every CR. False where the text would grow
// longer than `longest` (which it is not yet), leaving it no longer.
bool AppendWithoutCarriageReturns(std::string& text, const char* begin, const char* end, std::size_t longest)
{
    while (begin < end) {
        const void* found = std::memchr(begin, '\r', static_cast<std::size_t>(end - begin));
        const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
        if (static_cast<std::size_t>(stop - begin) > longest - text.size()) {
            return false;
        }
        MakeRoom(text, static_cast<std::size_t>(stop - begin), longest);
        text.append(begin, stop);
        begin = stop == end ? end : stop + 1;
    }
    return true;
}

// The one precondition of taking the next line where it lies in the buffer:
// the line starts the buffer's remaining bytes, and not with a byte 26,
// which ends the data there.
bool LineStartsInBuffer(const PointListReader& reader)
{
    return !reader.block.ended && reader.atLineStart && reader.block.position < reader.block.count &&
           reader.block.buffer[reader.block.position] != kEndOfData;
}

// Takes the next line straight from the buffer where that gives what
// ReadPointLine would: the line starts in the buffer (LineStartsInBuffer),
// ends within it, and holds no CR but one right before its LF. False,
// taking nothing, otherwise.
bool TakeLineInBuffer(PointListReader& reader, std::string_view& text)
{
    if (!LineStartsInBuffer(reader)) {
        return false;
    }
    const char* const begin = reader.block.buffer.get() + reader.block.position;
    const std::size_t available = reader.block.count - reader.block.position;
    const void* found = std::memchr(begin, '\n', available);
    if (found == nullptr) {
        return false;
    }
    const char* lineEnd = static_cast<const char*>(found);
    const std::size_t taken = static_cast<std::size_t>(lineEnd - begin) + 1;
    if (lineEnd > begin && lineEnd[-1] == '\r') {
        --lineEnd;
    }
    if (static_cast<std::size_t>(lineEnd - begin) > reader.longestLine) {
        return false;  // ReadPointLine fails on it
    }
    if (std::memchr(begin, '\r', static_cast<std::size_t>(lineEnd - begin)) != nullptr) {
        return false;
    }
    text = std::string_view(begin, static_cast<std::size_t>(lineEnd - begin));
    reader.block.position += taken;
    ++reader.lineNumber;
    return true;
}

}  // namespace

std::string DecimalText(std::uint64_t value)
{
    char digits[20];  // 2^64 - 1 has 20 digits
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::string LineTooLongMessage(std::size_t longest) { return "Line longer than " + DecimalText(longest) + " bytes"; }

PointListReader::PointListReader(FileHandle openFile, std::size_t size, char decimalSeparator)
    : block(openFile, size)
    , separator(decimalSeparator)
    , plainLines(IsPlainLineSeparator(decimalSeparator))
{
}

void ReadPointLine(PointListReader& reader, std::string& text)
{
    text.clear();
    ++reader.lineNumber;
    while (FillIfTaken(reader.block)) {
        const char* const block = reader.block.buffer.get();
        if (reader.atLineStart && block[reader.block.position] == kEndOfData) {
            reader.block.ended = true;  // the 26 is not taken
            return;
        }
        // A byte 26 after the line's first byte is an ordinary byte, at any
        // offset: where the blocks fall never changes what a file gives.
        const char* const begin = block + reader.block.position;
        const char* const end = block + reader.block.count;
        const void* found = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin));
        const char* const lineEnd = found != nullptr ? static_cast<const char*>(found) : end;
        if (!AppendWithoutCarriageReturns(text, begin, lineEnd, reader.longestLine)) {
            throw RunFailure(FailureCause::kLineTooLong, LineTooLongMessage(reader.longestLine),
                             FailureFile::kPointList, reader.lineNumber);
        }
        if (found != nullptr) {
            reader.block.position = static_cast<std::size_t>(lineEnd - block) + 1;
            reader.atLineStart = true;
            return;
        }
        reader.block.position = reader.block.count;
        reader.atLineStart = false;
    }
}

std::string ReadPointLine(PointListReader& reader)
{
    std::string text;
    ReadPointLine(reader, text);
    return text;
}

bool AtEndOfPoints(PointListReader& reader) { return AtEndOfData(reader.block); }

std::optional<PointTexts> SplitPointLine(std::string_view text)
{
    const std::string_view::size_type comma = text.rfind(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    return PointTexts{text.substr(0, comma), text.substr(comma + 1)};
}

std::optional<Point> ReadNextPointByLine(PointListReader& reader)
{
    // Most lines lie whole in the buffer and are looked at where they are;
    // the rest are gathered into reader.line.
    std::string_view line;
    if (!TakeLineInBuffer(reader, line)) {
        ReadPointLine(reader, reader.line);
        line = reader.line;
    }
    if (line.empty()) {
        return std::nullopt;
    }
    const std::optional<PointTexts> texts = SplitPointLine(line);
    if (!texts) {
        return std::nullopt;
    }
    // ParseCoordinate is NarrowToDouble(ParseDecimal(...)), x before y.
    Point point;
    try {
        point.x = ParseCoordinate(texts->x, reader.separator);
        point.y = ParseCoordinate(texts->y, reader.separator);
    } catch (const RunFailure& failure) {
        throw failure.At(FailureFile::kPointList, reader.lineNumber);  // shares the message, however long
    }
    return point;
}

bool TakePlainPoint(PointListReader& reader, Point& point)
{
    if (!reader.plainLines || !LineStartsInBuffer(reader)) {
        return false;
    }
    const char separator = reader.separator;
    const char* const begin = reader.block.buffer.get() + reader.block.position;
    const char* const end = reader.block.buffer.get() + reader.block.count;
    // With such a separator a plain text holds no comma, CR or LF: the one
    // comma is the line's last, and the line gives ReadPointLine's text.
    const std::size_t xLength =
        ScanCoordinate(std::string_view(begin, static_cast<std::size_t>(end - begin)), separator, point.x);
    const char* p = begin + xLength;
    if (xLength == 0 || p == end || *p != ',') {
        return false;
    }
    ++p;
    const std::size_t yLength =
        ScanCoordinate(std::string_view(p, static_cast<std::size_t>(end - p)), separator, point.y);
    p += yLength;
    if (yLength == 0 || p == end) {
        return false;
    }
    if (*p == '\r' && ++p == end) {
        return false;
    }
    if (*p != '\n') {
        return false;
    }
    reader.block.position = static_cast<std::size_t>(p + 1 - reader.block.buffer.get());
    ++reader.lineNumber;
    return true;
}

}  // namespace csvtotav
