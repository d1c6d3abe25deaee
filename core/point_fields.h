#pragma once

// Field mode, csv2tav's reading of the point files that spreadsheets, survey
// instruments and GIS tools export: a line is a record of fields, split at
// every field separator outside double quotes, and x and y are two chosen
// fields. The quoting is RFC 4180's: a quoted field may hold the separator,
// CR, LF and doubled quotes, and the quotes are no part of its text; a
// quote that starts no field is text, and a closing quote must end its field
// (a field separator, a line end or the end of the data next): a file whose
// quotes are text (some exports have no quoting) would otherwise lose its
// records into one long field without a word. Such a file is read with
// quoting off, every quote then a byte like any other. Where no quote is
// open a record ends at LF, at CR LF or at a CR
// alone (old Mac exports end their lines so, and spreadsheets read them
// so), and each of these ends a line; a byte 26 at a record's start ends the
// data, and an empty record gives nothing. Inside quotes a CR is text, but
// line ends are counted as outside them (an LF, CR LF or a CR alone is one
// line), so that a message names the line an editor shows. The x and y texts are read as a point list line's
// are, so a record gives the point of the line "x,y" holding the same two
// texts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "number_text.h"
#include "point.h"
#include "point_block.h"

namespace csvtotav {

// A column, by its number (from 1) or by its name in the header record.
struct FieldColumn {
    std::size_t number = 0;  // 0 where the name gives the column
    std::string name;
};

// What field mode needs to know of a file.
struct FieldLayout {
    // Any byte but CR, LF and the double quote, which have roles of their own.
    char separator = ',';
    // The first record that is not empty names the columns and gives no
    // point. A column chosen by name implies it.
    bool header = false;
    FieldColumn x{1, {}};
    FieldColumn y{2, {}};
    // A double quote at a field's start opens a quoted field; false: it is
    // an ordinary byte, and a record splits at every field separator.
    bool quoting = true;
};

// The most fields a record can hold: one more than the separators that fit
// in the longest record (kLongestPointListLine bytes).
inline constexpr std::size_t kMostFields = kLongestPointListLine + 1;

// The UTF-8 byte-order mark that spreadsheets write first; dropped where it
// starts the file, before the first record is read.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads one open point list file a record at a time, through its
// PointBlock, as PointListReader reads lines. Made for one run; it does not own or close
// the file. Only one record is held whole.
struct FieldReader {
    FieldReader(FileHandle file, FieldLayout layout, std::size_t blockSize = kPointListBlockSize,
                char separator = DecimalSeparator());

    PointBlock block;
    FieldLayout layout;
    std::size_t markMatched = 0;   // leading bytes of kByteOrderMark seen at the file's start
    bool markDecided = false;      // whether the file starts with the mark is known
    std::uint64_t linesEnded = 0;  // line ends taken so far, and LFs inside quotes
    // The record read last ended at a CR that was its block's last byte: an
    // LF next is the rest of that line end.
    bool lineFeedMayFollow = false;
    // The first LF at or after the position in the buffer (null: none), as
    // found after the read that brought bytesRead to lineFeedRead. Kept, so
    // that records ended by CRs alone do not search the block again each.
    const char* lineFeed = nullptr;
    std::uint64_t lineFeedRead = ~std::uint64_t{0};
    std::uint64_t lineNumber = 0;  // the line the record read last starts on, from 1
    // kLongestPointListLine; a test may set a smaller one.
    std::size_t longestRecord = kLongestPointListLine;
    bool headerPending = false;  // the header record is still to come
    std::size_t xIndex = 0;      // the chosen columns from 0, once known
    std::size_t yIndex = 1;
    char decimalSeparator;  // the run's, as it was when the run started
    // Neither the field separator nor CR or LF can be part of a plain number
    // text, so a field's text is read in place (TakePlainFieldPoint).
    bool plainFields;
    // The fields of the record read last; none for an empty record. They
    // point into the buffer or into `text`, and last until the next read.
    std::vector<std::string_view> fields;
    // How many fields that record has (0 for an empty one), counted up to
    // the last field a read keeps; after ReadHeader, the header's.
    std::size_t fieldCount = 0;
    const char* fieldsEnd = nullptr;     // the end of the bytes they lie in
    std::string text;                    // field texts gathered byte by byte
    std::vector<std::size_t> fieldEnds;  // where each ends in `text`
};

// Reads the next record into reader.fields: its first `wanted` fields, or
// all of them where it has fewer; the fields after those are not kept, so a
// record holds about the bytes of its wanted fields. False, with no
// fields, where no data remains (the end of the file, or a byte 26 at the
// record's start). Throws RunFailure, said of the point list file, with
// IoFailureMessage of a failed read; with "Line longer than 67108864 bytes"
// (the reader's longestRecord) and the record's first line as soon as the
// record, less its line end, would be longer; with "Quoted field not
// closed by the end of the data" and the line it opened on; and with
// QuoteNotEndingFieldMessage and the line of a closing quote that a byte
// other than a field separator or a line end follows.
// Example: the bytes P1;"a;""b""";3,5 with separator ";" give the fields
// P1, a;"b" and 3,5.
bool ReadFieldRecord(FieldReader& reader, std::size_t wanted = kMostFields);

// The failure of a quoted field whose closing quote the character `next`
// follows (one byte, or the bytes of one UTF-8 character):
// "The quote opened on line 1 closes before 'r', not at a field separator
// or a line end"; with "é" (C3 A9), "... closes before 'é', ...".
std::string QuoteNotEndingFieldMessage(std::uint64_t openLine, std::string_view next);

// The length of the UTF-8 character `bytes` start with: 2 to 4 where they
// start a valid sequence (no overlong form, surrogate or code point beyond
// U+10FFFF), else 1; 0 for no bytes.
// Example: C3 A9 gives 2; C3 41 gives 1; E2 82 gives 1 (cut short).
std::size_t Utf8CharacterLength(std::string_view bytes);

// True when no data remains (the end of the file, or a byte 26 next); takes
// nothing. Throws RunFailure with IoFailureMessage of a failed read, said of
// the point list file.
bool AtEndOfFields(FieldReader& reader);

// Reads the next record and gives its point, or nothing for an empty record
// or the header. The x field is parsed and narrowed before the y field is
// looked at. Throws RunFailure, said of the point list file and the
// record's first line: from ReadFieldRecord; from ParseDecimal or
// NarrowToDouble; "The line has 2 fields, but y is column 3" where a chosen
// column is missing; and at the header ResolveColumns's problem, its first
// letter a capital. Example: with the header "Name;E;N" and the
// columns E, N, the record "P1;7;8" gives the point 7, 8.
//
// Call under an ExtendedPrecisionScope: the shortcut ScanCoordinate reads
// a plain field.
std::optional<Point> ReadNextFieldPoint(FieldReader& reader);

// Looks up the layout's named columns in a header record, setting the
// reader's xIndex and yIndex; numbered columns need no header. Gives the
// problem in a few words where a name is in no field, or in more than one:
// "no column is named 'E' (the header's names: 'Name', 'X', 'Y')", "2
// columns are named 'Z' (3 and 5); choose one by its number"; with no
// header at all (an empty file), "no column is named 'E' (the file has no
// header line)". Empty where every column is known.
std::string ResolveColumns(FieldReader& reader, const std::vector<std::string_view>& header);

// Reads the records up to the header (the first that is not empty) and
// resolves the layout's named columns from it as ResolveColumns does,
// giving its problem ("" where every column is known). The header is read
// a name at a time: however many names it holds, only one, and the few a
// message shows, are kept. Sets fieldCount to the header's names (0: the
// data ended first). Throws RunFailure as ReadFieldRecord does.
std::string ReadHeader(FieldReader& reader);

// Takes the next record straight from the buffer where it gives its point
// the plain way: it lies whole in the buffer, ends at LF or CR LF with no
// CR or quote before, and its x and y fields are plain number texts (as
// ScanCoordinate reads them) ending at a field separator or at the line's
// end. Such a record gives the point ReadNextFieldPoint would give. False,
// taking nothing, for every other record, for the header, and where the
// reader's separators leave a field's end in doubt (plainFields). Call
// under an ExtendedPrecisionScope.
bool TakePlainFieldPoint(FieldReader& reader, Point& point);

// For a command line's plan: ResolveColumns's problem with the file's
// header, read alone through the current file layer; empty where the layout
// names no column or the file cannot be opened or read (the run then says
// why). Where it is empty and the header named the columns, `resolved` (if
// given) is set to the layout with those columns by number, so that the run
// need only pass over the header, not read its names again.
std::string ColumnNameProblem(const std::string& pointListName, const FieldLayout& layout,
                              FieldLayout* resolved = nullptr);

}  // namespace csvtotav
