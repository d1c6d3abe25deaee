#include "messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "file_system.h"
#include "io_failure.h"
#include "run_failure.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "posix/io_code.h"
#endif

namespace csvtotav {
namespace {

using namespace std::string_literals;

std::string Repeated(std::string_view text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

TEST(EscapeForTerminal, EscapesControlsAndInvalidUtf8Only)
{
    const struct {
        std::string text;
        std::string_view shown;
    } rows[] = {
        {"points.csv", "points.csv"},
        {"\x1B]0;owned\a\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J"},  // a title change and a screen clear
        {"a\tb\nc\rd"s + '\0' + "\x7F", "a\\tb\\nc\\rd\\x00\\x7F"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // é, €, an emoji
        {"\xC2\x9B"
         "2J \xC2\x85 \xC2\xA0",
         "\\xC2\\x9B2J \\xC2\\x85 \xC2\xA0"},  // C1 controls; U+00A0 is none
        {"\xFF\x9B", "\\xFF\\x9B"},            // Latin-1 bytes: 0x9B alone is CSI on an 8-bit terminal
        {"\xC0\xAF \xE0\x80\xAF", "\\xC0\\xAF \\xE0\\x80\\xAF"},  // overlong forms of "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                      // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},             // beyond U+10FFFF
        {"\xE2\x82", "\\xE2\\x82"},                               // cut short
        {"\xE2\x82x", "\\xE2\\x82x"},
        {"back\\slash \\x1B", "back\\\\slash \\\\x1B"},  // data that would look like an escape
        // Characters that show nothing or reorder the line.
        {"\xEF\xBB\xBF"
         "12.5",
         "\\u{FEFF}12.5"},
        {"a\xE2\x80\x8B"
         "b\xE2\x80\x8D"
         "c\xE2\x81\xA0"
         "d",
         "a\\u{200B}b\\u{200D}c\\u{2060}d"},
        {"\xE2\x80\xAE"
         "vsc.txt",
         "\\u{202E}vsc.txt"},  // right-to-left override
        {"\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x81\xA6\xE2\x81\xA9",
         "\\u{200E}\\u{200F}\\u{202A}\\u{2066}\\u{2069}"},
        {"\xE2\x80\x8A\xE2\x80\x8E\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xB0",  // U+200A, U+2010, U+202F, U+2070 beside them
         "\xE2\x80\x8A\\u{200E}\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xB0"},    // are seen: they stay
        // The soft hyphen, the Arabic letter mark, the Mongolian variation
        // selectors, the line and paragraph separators, the deprecated
        // format characters, the variation selectors.
        {"\xC2\xAD\xD8\x9C\xE1\xA0\x8B\xE1\xA0\x8F\xE2\x80\xA8\xE2\x80\xA9\xE2\x81\xAA\xE2\x81\xAF\xEF\xB8\x80\xEF\xB8"
         "\x8F",
         "\\u{00AD}\\u{061C}\\u{180B}\\u{180F}\\u{2028}\\u{2029}\\u{206A}\\u{206F}\\u{FE00}\\u{FE0F}"},
        // Tag characters and the supplementary variation selectors.
        {"\xF3\xA0\x80\x80\xF3\xA0\x81\xBF\xF3\xA0\x84\x80\xF3\xA0\x87\xAF",
         "\\u{E0000}\\u{E007F}\\u{E0100}\\u{E01EF}"},
        // Unicode's own set has what a hand list missed: U+3164 and U+115F
        // (Hangul fillers), U+034F (combining grapheme joiner), U+2061 to
        // U+2064 (invisible operators), U+FFF9 (interlinear annotation
        // anchor), U+1D173 (musical begin beam), and the reserved rest of
        // the tag block, U+E0080 and U+E01F0 to U+E0FFF.
        {"\xE3\x85\xA4\xE1\x85\x9F\xCD\x8F\xE2\x81\xA1\xE2\x81\xA4\xEF\xBF\xB9\xF0\x9D\x85\xB3\xF3\xA0\x82\x80\xF3\xA0"
         "\x87"
         "\xB0\xF3\xA0\xBF\xBF",
         "\\u{3164}\\u{115F}\\u{034F}\\u{2061}\\u{2064}\\u{FFF9}\\u{1D173}\\u{E0080}\\u{E01F0}\\u{E0FFF}"},
        // Their neighbours are seen: U+00AC, U+061B, U+180A, U+2027, U+FE10,
        // U+FFFC, U+1D17B, U+E1000.
        {"\xC2\xAC\xD8\x9B\xE1\xA0\x8A\xE2\x80\xA7\xEF\xB8\x90\xEF\xBF\xBC\xF0\x9D\x85\xBB\xF3\xA1\x80\x80",
         "\xC2\xAC\xD8\x9B\xE1\xA0\x8A\xE2\x80\xA7\xEF\xB8\x90\xEF\xBF\xBC\xF0\x9D\x85\xBB\xF3\xA1\x80\x80"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(EscapeForTerminal(row.text), row.shown);
    }
}

// Marks in `set` every code point of the lines of a Unicode data file whose
// field `field` (from 0) is one of `values`; false where it cannot be read.
bool MarkFromUnicodeFile(const std::string& name, std::size_t field, const std::vector<std::string>& values,
                         std::vector<bool>& set)
{
    std::ifstream file(std::string(CSVTOTAV_UNICODE_DATA) + "/" + name);
    if (!file) {
        return false;
    }
    const auto trimmed = [](std::string text) {
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    std::string line;
    long rangeFirst = -1;  // UnicodeData.txt's "<..., First>" line
    while (std::getline(file, line)) {
        line = line.substr(0, line.find('#'));
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string each; std::getline(split, each, ';');) {
            fields.push_back(trimmed(each));
        }
        if (fields.size() <= field) {
            continue;
        }
        const std::string::size_type dots = fields[0].find("..");
        long first = std::stol(fields[0].substr(0, dots), nullptr, 16);
        const long last = dots == std::string::npos ? first : std::stol(fields[0].substr(dots + 2), nullptr, 16);
        if (fields[1].ends_with(", First>")) {
            rangeFirst = first;
            continue;
        }
        if (fields[1].ends_with(", Last>")) {
            first = rangeFirst;
        }
        if (std::find(values.begin(), values.end(), fields[field]) != values.end()) {
            for (long c = first; c <= last; ++c) {
                set[static_cast<std::size_t>(c)] = true;
            }
        }
    }
    return true;
}

TEST(IsInvisible, IsUnicodesDefaultIgnorableBidiControlFormatAndSeparators)
{
    std::vector<bool> expected(0x110000);
    if (!MarkFromUnicodeFile("DerivedCoreProperties.txt", 1, {"Default_Ignorable_Code_Point"}, expected) ||
        !MarkFromUnicodeFile("PropList.txt", 1, {"Bidi_Control"}, expected) ||
        !MarkFromUnicodeFile("UnicodeData.txt", 2, {"Cf", "Zl", "Zp"}, expected)) {
        GTEST_SKIP() << "no Unicode data at " CSVTOTAV_UNICODE_DATA " here";
    }
    int mismatches = 0;
    for (char32_t c = 0; c < 0x110000 && mismatches < 10; ++c) {
        if (IsInvisible(c) != expected[c]) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned long>(c) << (expected[c] ? " not" : "")
                          << " escaped";
            ++mismatches;
        }
    }
    EXPECT_FALSE(InvisibleCharactersUnicodeVersion().empty());
}

TEST(ShownMessage, ExplainsIoErrorsAndAddsTheFullStop)
{
    const struct {
        RunFailure failure;
        std::string shown;
    } rows[] = {
        {IoFailure(kIoFileNotFound), "File not found."},
        {IoFailure(32), "I/O error 32 (the file is in use by another program, or is the point list itself)."},
        {IoFailure(105), "I/O error 105 (a box script cannot be written to a file of this kind)."},
        {IoFailure(112),
         "I/O error 112 (no room left: the disk is full, or a quota or the file-size limit is reached)."},
        {IoFailure(232), "I/O error 232 (the program reading the output has gone)."},
        {IoFailure(-5), "I/O error -5 ("s + std::strerror(5) + ")."},
        {IoFailure(-6), "I/O error -6 ("s + std::strerror(6) + ")."},
        {IoFailure(-9), "I/O error -9 ("s + std::strerror(9) + ")."},
        {IoFailure(-104), "I/O error -104 ("s + std::strerror(104) + ")."},
        {IoFailure(87), "I/O error 87."},  // no words for a code the file layer never gives
        // Only a code is explained, never a text that looks like its message.
        {RunFailure(FailureCause::kFileOperation, "I/O error 32"), "I/O error 32."},
        {RunFailure(FailureCause::kFileOperation, "I/O error 32x"), "I/O error 32x."},
        {RunFailure::NotANumber("I/O error 32"), "'I/O error 32' is not a valid floating point value."},
        {RunFailure::NotANumber("\x1B[2J"), "'\\x1B[2J' is not a valid floating point value."},
        // Shortened to its start and end, as the window shows it.
        {RunFailure::NotANumber(std::string(1000, '1')),
         "'" + std::string(99, '1') + "[...]" + std::string(63, '1') + "' is not a valid floating point value."},
        // Shortened once escaped, by whole escapes: an escape is four bytes.
        {RunFailure(FailureCause::kTooFewFields, std::string(100, '\x1B')),
         Repeated("\\x1B", 25) + "[...]" + Repeated("\\x1B", 25)},
        {RunFailure(FailureCause::kTooFewFields, std::string(5000, '\x1B')),
         Repeated("\\x1B", 25) + "[...]" + Repeated("\\x1B", 25)},
        {RunFailure(FailureCause::kTooFewFields, std::string(60, '\x1B')), Repeated("\\x1B", 60)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failure.Message());
        EXPECT_EQ(ShownMessage(row.failure), row.shown);
    }
}

// The shortening's bounds, each hit exactly and missed by one: a message
// shown in at most 240 bytes is whole; a longer one keeps at most 100 bytes
// of whole pieces at each end ((240 - 5) / 2 = 117, capped at 100). A
// leading byte moves where the four-byte escapes end, so that the last one
// that fits ends at 97 and the next would end at 101.
TEST(ShownMessage, ShortensAtItsBoundsByWholePieces)
{
    const std::string esc = "\\x1B";
    const struct {
        std::string message;
        std::string shown;
    } rows[] = {
        {std::string(239, 'x'), std::string(239, 'x') + "."},  // 240 bytes with the full stop
        {std::string(240, 'x'), std::string(240, 'x') + "."},  // the message, not the stop, is bounded
        {std::string(241, 'x'), std::string(100, 'x') + "[...]" + std::string(100, 'x') + "."},
        {"a" + std::string(59, '\x1B'), "a" + Repeated(esc, 59)},  // 237 bytes
        {"a" + std::string(60, '\x1B'), "a" + Repeated(esc, 24) + "[...]" + Repeated(esc, 25)},
        {std::string(60, '\x1B') + "a", Repeated(esc, 25) + "[...]" + Repeated(esc, 24) + "a."},
        {"ab" + std::string(60, '\x1B') + "cd", "ab" + Repeated(esc, 24) + "[...]" + Repeated(esc, 24) + "cd."},
        {"abc" + std::string(60, '\x1B') + "def", "abc" + Repeated(esc, 24) + "[...]" + Repeated(esc, 24) + "def."},
        {"abcd" + std::string(60, '\x1B') + "efgh", "abcd" + Repeated(esc, 24) + "[...]" + Repeated(esc, 24) + "efgh."},
        // A two-byte character straddling the 100th byte is left out whole.
        {std::string(99, 'x') + "\xC3\xA9" + std::string(200, 'y'),
         std::string(99, 'x') + "[...]" + std::string(100, 'y') + "."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message.substr(0, 8));
        EXPECT_EQ(ShownMessage(RunFailure(FailureCause::kTooFewFields, row.message)), row.shown);
    }
    // Beside an explanation of 69 bytes (the full stop apart), the room is
    // 240 - 69 = 171: each end keeps (171 - 5) / 2 = 83 bytes, the mark
    // counted.
    const std::string explained = " (the file is in use by another program, or is the point list itself).";
    EXPECT_EQ(ShownMessage(RunFailure(FailureCause::kFileOperation, std::string(171, 'x')).WithCode(32)),
              std::string(171, 'x') + explained);
    EXPECT_EQ(ShownMessage(RunFailure(FailureCause::kFileOperation, std::string(172, 'x')).WithCode(32)),
              std::string(83, 'x') + "[...]" + std::string(83, 'x') + explained);
}

TEST(BoundedMessage, EveryMessageAndTheNamesInIt)
{
    EXPECT_EQ(BoundedMessage(std::string(240, 'n')), std::string(240, 'n'));
    EXPECT_EQ(BoundedMessage("unknown option '" + std::string(1000, 'x') + "'"),
              "unknown option '" + std::string(84, 'x') + "[...]" + std::string(99, 'x') + "'");
    // Escapes stay whole: one byte before them moves the cut.
    EXPECT_EQ(BoundedMessage("a" + Repeated("\\x1B", 60)),
              "a" + Repeated("\\x1B", 24) + "[...]" + Repeated("\\x1B", 25));
    EXPECT_EQ(BoundedMessage(Repeated("\\u{FEFF}", 30) + "b"),
              Repeated("\\u{FEFF}", 12) + "[...]" + Repeated("\\u{FEFF}", 12) + "b");
    // A long name in a failure's line: the line's start and its end, the
    // failure, are kept.
    const std::string name(100000, 'n');
    EXPECT_EQ(MessageLine(name, 0, IoFailure(kIoFileNotFound)),
              "csv2tav: " + std::string(100, 'n') + "[...]" + std::string(83, 'n') + ": File not found.\n");
}

#ifdef _WIN32
// The run's texts are in the ANSI code page, and shown as it reads them, as
// the window shows them; only controls, bytes it leaves undefined and
// characters that show nothing are escaped.
TEST(ShownMessage, ReadsTheRunsTextsInTheAnsiCodePage)
{
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the rows are for code page 1252, not " << GetACP();
    }
    const struct {
        std::string_view text;
        std::string_view shown;
    } rows[] = {
        {"'K\xE9'", "'K\xC3\xA9'"},
        {"H\xF6he \x80 \x9B", "H\xC3\xB6he \xE2\x82\xAC \xE2\x80\xBA"},
        // Controls, C1 among them, and the five bytes code page 1252 leaves
        // undefined, byte for byte.
        {"\x1B[2J\t\x7F\x81\x8D\x8F\x90\x9D", "\\x1B[2J\\t\\x7F\\x81\\x8D\\x8F\\x90\\x9D"},
        // A UTF-8 byte-order mark is three characters of the code page.
        {"\xEF\xBB\xBF"
         "1",
         "\xC3\xAF\xC2\xBB\xC2\xBF"
         "1"},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        EXPECT_EQ(ShownRunText(row.text), row.shown);
    }
    EXPECT_EQ(ShownMessage(RunFailure::NotANumber("K\xE9")), "'K\xC3\xA9' is not a valid floating point value.");
}
#endif

#ifndef _WIN32
// What the user reads when the POSIX file layer cannot open or create a file
// for each error number it maps, most of which no real run here produces.
TEST(ShownMessage, EachErrorNumberOfThePosixFileLayer)
{
    const auto described = [](const char* message, int error) {
        return std::string(message) + " (" + std::strerror(error) + ").";
    };
    const std::string inUse = "I/O error 32 (the file is in use by another program, or is the point list itself).";
    const std::string noRoom =
        "I/O error 112 (no room left: the disk is full, or a quota or the file-size limit is reached).";
    const struct {
        int error;
        std::string shown;
    } rows[] = {
        {ENOENT, "File not found."},
        {ENOTDIR, described("Invalid filename", ENOTDIR)},
        {ENAMETOOLONG, described("Invalid filename", ENAMETOOLONG)},
        {ELOOP, described("Invalid filename", ELOOP)},
        {EMFILE, "Too many open files."},
        {ENFILE, "Too many open files."},
        {EACCES, described("File access denied", EACCES)},
        {EPERM, described("File access denied", EPERM)},
        {EROFS, described("File access denied", EROFS)},
        {EISDIR, described("File access denied", EISDIR)},
        {ETXTBSY, inUse},
        {EBUSY, inUse},
        {ENOSPC, noRoom},
        {EDQUOT, noRoom},
        {EFBIG, noRoom},
        {EPIPE, "I/O error 232 (the program reading the output has gone)."},
        {EIO, "I/O error -" + std::to_string(EIO) + " (" + std::strerror(EIO) + ")."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::strerror(row.error));
        const IoCode code = IoCodeOfErrno(row.error);
        EXPECT_EQ(ShownMessage(OpenFailure(code, FailureFile::kBoxScript)), row.shown);
    }
}
#endif

// The progress line stays short of the terminal's last column, where a
// terminal may wrap it and leave its start behind: the name gives way first.
TEST(ProgressText, FitsTheTerminalWidth)
{
    const std::string status = ": 1.0 MiB read, 9 points";  // 24 columns
    const std::string longName(200, 'n');
    const struct {
        std::string_view name;
        std::size_t columns;
        std::string shown;
    } rows[] = {
        {"a-rather-long-name.csv", 0, "csv2tav: a-rather-long-name.csv" + status},   // no terminal width known
        {"a-rather-long-name.csv", 56, "csv2tav: a-rather-long-name.csv" + status},  // 55 columns
        {"a-rather-long-name.csv", 55, "csv2tav: ...ther-long-name.csv" + status},   // the last one stays free
        {"a-rather-long-name.csv", 40, "csv2tav: ...csv" + status},
        {longName, 80, "csv2tav: ..." + std::string(43, 'n') + status},
        {"\x1B[2J", 80, "csv2tav: \\x1B[2J" + status},  // escaped first
        // Two columns for each of the wide characters.
        {"\xE5\x9C\xB0\xE5\x9B\xBE\xE5\x9C\xB0\xE5\x9B\xBE.csv", 46,
         "csv2tav: \xE5\x9C\xB0\xE5\x9B\xBE\xE5\x9C\xB0\xE5\x9B\xBE.csv" + status},
        {"\xE5\x9C\xB0\xE5\x9B\xBE\xE5\x9C\xB0\xE5\x9B\xBE.csv", 44, "csv2tav: ...\xE5\x9B\xBE.csv" + status},
        // The figures kept: the program's name goes before the name's end.
        {"a-rather-long-name.csv", 38, "csv2tav: ...v" + status},  // 37 columns
        {"a-rather-long-name.csv", 37, "...-name.csv" + status},
        {"a-rather-long-name.csv", 28, "..." + status},  // 27 columns
        {"a-rather-long-name.csv", 27, "1.0 MiB read, 9 points"},
        {"p.csv", 20, "1.0 MiB read, 9 poi"},  // cut at 19
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(ProgressText(row.name, status, row.columns), row.shown);
    }
}

TEST(ProgressColumns, TheTerminalsElseColumnsElse80)
{
    const struct {
        std::optional<std::size_t> terminal;
        const char* columns;
        std::size_t width;
    } rows[] = {
        {100, "132", 100},
        {std::nullopt, "132", 132},
        {0, "132", 132},  // a terminal that reports 0 columns tells none
        {0, nullptr, 80},
        {std::nullopt, "", 80},
        {std::nullopt, "0", 80},
        {std::nullopt, "wide", 80},
        {std::nullopt, "9999", 9999},
        {std::nullopt, "10000", 80},
        {std::nullopt, "99999999999999999999999", 80},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.columns == nullptr ? "(unset)" : row.columns);
        EXPECT_EQ(ProgressColumns(row.terminal, row.columns), row.width);
    }
}

// A Windows name's backslashes are its folder separators, shown single;
// elsewhere a name may hold escape-like bytes, and they are doubled.
TEST(EscapeNameForTerminal, ShowsNamesAsTheSystemDoes)
{
#ifdef _WIN32
    const std::string_view backslash = "\\";
#else
    const std::string_view backslash = "\\\\";
#endif
    const struct {
        std::string name;
        std::string shown;
    } rows[] = {
        {"out\\boxes.scr", "out" + std::string(backslash) + "boxes.scr"},
        {"C:\\p\xC3\xBCnkte\xE2\x80\x8B.csv", "C:" + std::string(backslash) + "p\xC3\xBCnkte\\u{200B}.csv"},
        {"a\x1B.csv", "a\\x1B.csv"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EscapeNameForTerminal(row.name), row.shown);
        EXPECT_EQ(MessageLine(row.name, 2, RunFailure(FailureCause::kFileOperation, "File not found")),
                  "csv2tav: " + row.shown + ":2: File not found.\n");
    }
    // A text of the run keeps its backslashes doubled everywhere.
    EXPECT_EQ(MessageLine("a\\b", 0, RunFailure::NotANumber("\\x1B")),
              "csv2tav: a" + std::string(backslash) + "b: '\\\\x1B' is not a valid floating point value.\n");
}

TEST(FailureLine, NamesTheFileTheFailureConcernsAndItsLine)
{
    const struct {
        RunFailure failure;
        std::string_view line;
    } rows[] = {
        {RunFailure(FailureCause::kFileOperation, "File not found", FailureFile::kPointList),
         "csv2tav: in.csv: File not found.\n"},
        {RunFailure::NotANumber("x").At(FailureFile::kPointList, 12),
         "csv2tav: in.csv:12: 'x' is not a valid floating point value.\n"},
        {RunFailure(FailureCause::kFileOperation, "Invalid filename", FailureFile::kBoxScript),
         "csv2tav: out\\x1B.scr: Invalid filename.\n"},
        {RunFailure(FailureCause::kFileOperation, "File access denied", FailureFile::kBoxScript)
             .WithSystemDescription("Read-only file system"),
         "csv2tav: out\\x1B.scr: File access denied (Read-only file system).\n"},
        {IoFailure(32, FailureFile::kBoxScript),
         "csv2tav: out\\x1B.scr: I/O error 32 (the file is in use by another program, or is the point list itself).\n"},
        // The box size: no file of its own, so the point list being converted.
        {RunFailure::NotANumber("abc"), "csv2tav: in.csv: 'abc' is not a valid floating point value.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(FailureLine(row.failure, "in.csv", "out\x1B.scr"), row.line);
    }
}

}  // namespace
}  // namespace csvtotav
