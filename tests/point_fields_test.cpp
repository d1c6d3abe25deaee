#include "point_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "extended.h"
#include "field_record_model.h"
#include "generation_run.h"
#include "io_failure.h"
#include "memory_file_system.h"
#include "number_text.h"
#include "run_failure.h"
#include "separator_sweep.h"
#include "test_files.h"

namespace csvtotav {
namespace {

using test::MemoryFileSystem;
using test::ModelFieldRecords;
using test::ModelRecord;
using test::ModelRecords;
using test::ReadBytes;
using test::SeparatorGuard;
using test::TempDir;
using test::WriteBytes;

// The records of `bytes` as a run takes them (a record, then the end test),
// each with its first `wanted` fields, in the model's terms; a failure is
// thrown.
std::vector<ModelRecord> RecordsOf(const std::string& bytes, char separator, std::size_t blockSize,
                                   std::size_t chunk = 0, std::size_t wanted = kMostFields, bool quoting = true)
{
    MemoryFileSystem file(bytes);
    if (chunk != 0) {
        file.chunk = [chunk](std::size_t, std::size_t size) { return std::min(size, chunk); };
    }
    ScopedFileSystem scope(file);
    FieldLayout layout;
    layout.separator = separator;
    layout.quoting = quoting;
    FieldReader reader(FileHandle{1}, layout, blockSize);
    std::vector<ModelRecord> records;
    do {
        if (ReadFieldRecord(reader, wanted)) {
            const std::vector<std::string> fields(reader.fields.begin(), reader.fields.end());
            records.push_back({reader.lineNumber, fields});
        }
    } while (!AtEndOfFields(reader));
    return records;
}

// The failure of reading every record, as "LINE: message".
std::string FailureOf(const std::string& bytes, std::size_t blockSize = kPointListBlockSize,
                      std::size_t longest = kLongestPointListLine, char separator = ',')
{
    MemoryFileSystem file(bytes);
    ScopedFileSystem scope(file);
    FieldLayout layout;
    layout.separator = separator;
    FieldReader reader(FileHandle{1}, layout, blockSize);
    reader.longestRecord = longest;
    try {
        do {
            ReadFieldRecord(reader);
        } while (!AtEndOfFields(reader));
    } catch (const RunFailure& failure) {
        return std::to_string(failure.Line()) + ": " + failure.Message();
    }
    return "(no failure)";
}

constexpr std::size_t kBlockSizes[] = {1, 2, 3, 7, 128, 65536};

TEST(ReadFieldRecordTest, SplitsAtSeparatorsOutsideQuotes)
{
    using Records = std::vector<ModelRecord>;
    const std::string s26(1, '\x1a');
    struct Row {
        const char* name;
        char separator;
        std::string bytes;
        Records records;
        bool quoting = true;
    };
    const Row rows[] = {
        {"empty file", ',', "", {}},
        {"plain, CR LF and LF", ',', "a,b,c\r\n1,2\n", {{1, {"a", "b", "c"}}, {2, {"1", "2"}}}},
        {"the header's example", ';', "P1;\"a;\"\"b\"\"\";3,5", {{1, {"P1", "a;\"b\"", "3,5"}}}},
        {"quotes hold CR, LF and the separator",
         '\t',
         "\"x\r\n\ty\"\t2\n3\t4\n",
         {{1, {"x\r\n\ty", "2"}}, {3, {"3", "4"}}}},
        // Each is a line, as outside quotes.
        {"a CR alone, an LF and a CR LF inside quotes",
         ',',
         "\"a\rb\nc\r\nd\r\"\r1\r\"\r\"\"\n\"\n",
         {{1, {"a\rb\nc\r\nd\r"}}, {6, {"1"}}, {7, {"\r\"\n"}}}},
        {"a CR alone ends a record", ',', "1,2\r3,4\r5,6\r", {{1, {"1", "2"}}, {2, {"3", "4"}}, {3, {"5", "6"}}}},
        {"CRs alone and CR LF, a line each",
         ',',
         "a\rb,\r\r\n\"c\"\rd",
         {{1, {"a"}}, {2, {"b", ""}}, {3, {}}, {4, {"c"}}, {5, {"d"}}}},
        {"a quote inside a field is text", ',', "ab\"c,d\"\n", {{1, {"ab\"c", "d\""}}}},
        {"a quote closing at the separator or the end", ',', "\"a\"\"\",\"b\"", {{1, {"a\"", "b"}}}},
        // Bytes after a closing quote fail the record: FailuresSayTheirLine.
        {"quoting off: quotes are bytes",
         '\t',
         "1\t\"ksbr,x\t51.5\n\"\"\t\"3\"x\r\"a\nb\"\n",
         {{1, {"1", "\"ksbr,x", "51.5"}}, {2, {"\"\"", "\"3\"x"}}, {3, {"\"a"}}, {4, {"b\""}}},
         false},
        {"empty fields", ',', ",\"\",\n", {{1, {"", "", ""}}}},
        {"empty records", ',', "\n\r\n1,2\n\n", {{1, {}}, {2, {}}, {3, {"1", "2"}}, {4, {}}}},
        {"a byte-order mark first is dropped",
         ';',
         "\xEF\xBB\xBF\"X\";Y\n\xEF\xBB\xBF;1\n",
         {{1, {"X", "Y"}}, {2, {"\xEF\xBB\xBF", "1"}}}},
        {"the mark's first bytes stay", ',', "\xEF\xBB,\xEF", {{1, {"\xEF\xBB", "\xEF"}}}},
        {"the mark's bytes as the separator",
         '\xBB',
         "\xEF\xBB"
         "1\n",
         {{1, {"\xEF", "1"}}}},
        {"26 first ends the data", ',', s26 + "1,2\n", {}},
        {"26 at a record's start ends the data", ',', "1,2\n" + s26 + "3,4\n", {{1, {"1", "2"}}}},
        {"26 inside a record or quotes is text",
         ',',
         "1" + s26 + ",\"\n" + s26 + "\"\n",
         {{1, {"1" + s26, "\n" + s26}}}},
        {"the mark, then 26", ',', "\xEF\xBB\xBF" + s26 + "1,2\n", {}},
        {"NUL stays", ',', std::string("1\0,2", 4), {{1, {std::string("1\0", 2), "2"}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ModelRecords model = ModelFieldRecords(row.bytes, row.separator, SIZE_MAX, row.quoting);
        EXPECT_EQ(row.records.size(), model.records.size());  // the model agrees
        for (const std::size_t blockSize : kBlockSizes) {
            SCOPED_TRACE(blockSize);
            const Records records = RecordsOf(row.bytes, row.separator, blockSize, 0, kMostFields, row.quoting);
            ASSERT_EQ(row.records.size(), records.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(row.records[i].line, records[i].line);
                EXPECT_EQ(row.records[i].fields, records[i].fields);
                EXPECT_EQ(model.records[i].fields, records[i].fields);
            }
        }
    }
}

TEST(Utf8CharacterLengthTest, ValidSequencesOnly)
{
    const struct {
        std::string_view bytes;
        std::size_t length;
    } rows[] = {
        {"", 0},
        {"a", 1},
        {"\xC3\xA9", 2},
        {"\xC3\xA9x", 2},
        {"\xC3x", 1},         // no continuation
        {"\xC1\xA9", 1},      // overlong
        {"\xE2\x82\xAC", 3},  // the euro sign
        {"\xE2\x82", 1},      // cut short
        {"\xED\xA0\x80", 1},  // a surrogate
        {"\xF0\x9F\x98\x80", 4},
        {"\xF4\x90\x80\x80", 1},  // beyond U+10FFFF
        {"\x80", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(row.length, Utf8CharacterLength(row.bytes));
    }
}

TEST(ReadFieldRecordTest, FailuresSayTheirLine)
{
    // A quote left open is said of the line it opened on, not the record's.
    EXPECT_EQ("3: Quoted field not closed by the end of the data", FailureOf("1,2\n\"a\nb\",\"c\n4\n"));
    EXPECT_EQ("1: Quoted field not closed by the end of the data", FailureOf("\""));
    // A closing quote that does not end its field: said of the line where it
    // closes, naming the one it opened on (a file whose quotes are text).
    for (const std::size_t blockSize : kBlockSizes) {
        SCOPED_TRACE(blockSize);
        EXPECT_EQ("3: The quote opened on line 1 closes before 'r', not at a field separator or a line end",
                  FailureOf("1\tAlpha\t\"ksbr,x\t51.5\t-0.47\n2\tBeta\tUlverston\t54.19\t-3.09\n"
                            "3\tGamma\t\"rvin,Irvin\t55.61\t-4.66\n4\tDelta\tDelta\t50.1\t8.6\n",
                            blockSize, kLongestPointListLine, '\t'));
        EXPECT_EQ("2: The quote opened on line 2 closes before 'x', not at a field separator or a line end",
                  FailureOf("1,2\n\"3\"x,4\n", blockSize));
        EXPECT_EQ("1: The quote opened on line 1 closes before 'c', not at a field separator or a line end",
                  FailureOf("\"ab\"c\"d,\"\"\n", blockSize));
        // The whole character after the quote, also where a block ends
        // within it; a lead byte without its continuation is shown alone.
        EXPECT_EQ("1: The quote opened on line 1 closes before '\xC3\xA9', not at a field separator or a line end",
                  FailureOf("\"ab\"\xC3\xA9t\n", blockSize));
        EXPECT_EQ(
            "1: The quote opened on line 1 closes before '\xF0\x9F\x98\x80', not at a field separator or a "
            "line end",
            FailureOf("\"\"\xF0\x9F\x98\x80\n", blockSize));
        EXPECT_EQ("1: The quote opened on line 1 closes before '\xC3', not at a field separator or a line end",
                  FailureOf("\"a\"\xC3x\n", blockSize));
        EXPECT_EQ("1: The quote opened on line 1 closes before '\xE2', not at a field separator or a line end",
                  FailureOf("\"a\"\xE2\x82", blockSize));
    }
    // The longest record, 8 bytes here, less its line end; the CR and LF
    // inside quotes count. Whole in the buffer or not.
    for (const std::size_t blockSize : {std::size_t{3}, std::size_t{128}}) {
        SCOPED_TRACE(blockSize);
        EXPECT_EQ("(no failure)", FailureOf("1,234567\r\n12345678", blockSize, 8));
        EXPECT_EQ("2: Line longer than 8 bytes", FailureOf("1,2\n123456789\n", blockSize, 8));
        EXPECT_EQ("3: Line longer than 8 bytes", FailureOf("1,2\r\r123456789\r", blockSize, 8));
        EXPECT_EQ("(no failure)", FailureOf("\"\r\n\",456\n", blockSize, 8));
        EXPECT_EQ("1: Line longer than 8 bytes", FailureOf("\"\r\n\",4567\n", blockSize, 8));
    }

    MemoryFileSystem file("1,2\n3,4\n");
    file.failingRead = 1;
    ScopedFileSystem scope(file);
    FieldReader reader(FileHandle{1}, FieldLayout{});
    try {
        ReadFieldRecord(reader);
        ADD_FAILURE() << "no failure";
    } catch (const RunFailure& failure) {
        EXPECT_EQ(IoFailureMessage(-5), failure.Message());
        EXPECT_EQ(FailureFile::kPointList, failure.File());
    }
}

// Random records of random fields, each written quoted or not, read back at
// random block and read sizes: the fields as they were written (less the
// CRs of unquoted fields). Random bytes of the few that matter, read the
// same way: the whole-buffer model's records.
TEST(ReadFieldRecordTest, SweepOfRandomFieldsQuotedAndNot)
{
    std::mt19937_64 random(20260601);
    std::vector<char> separators;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != '\r' && byte != '\n' && byte != '"') {
            separators.push_back(static_cast<char>(byte));
        }
    }
    const std::string common = std::string("0123456789.-+e ;,\t\x1a\xEF\xBB\xBF") + std::string(1, '\0');
    for (int round = 0; round < 20000; ++round) {
        const char separator = separators[static_cast<std::size_t>(round) % separators.size()];
        SCOPED_TRACE(testing::Message() << "round " << round << ", separator " << int(separator));
        std::string plain;  // bytes of an unquoted field: not the separator, LF, CR, quote or 26
        for (const char c : common) {
            if (c != separator && c != '\x1a') {
                plain += c;
            }
        }
        const std::string quotedBytes = plain + separator + "\"\r\n\x1a";
        std::string bytes;
        std::vector<ModelRecord> expected;
        std::uint64_t line = 1;
        const int recordCount = static_cast<int>(random() % 6);
        for (int r = 0; r < recordCount; ++r) {
            ModelRecord record{line, {}};
            const std::size_t recordStart = bytes.size();
            const int fields = static_cast<int>(random() % 5);  // 0: an empty record
            const auto writeQuoted = [&bytes, &line](const std::string& text) {
                bytes += '"';
                char previous = '"';
                for (const char c : text) {
                    bytes += c == '"' ? std::string(2, '"') : std::string(1, c);
                    line += c == '\r' || (c == '\n' && previous != '\r');
                    previous = c;
                }
                bytes += '"';
            };
            bool quoted = false;
            for (int f = 0; f < fields; ++f) {
                std::string text;
                const int length = static_cast<int>(random() % 6);
                quoted = random() % 3 == 0;
                const std::string& from = quoted ? quotedBytes : plain;
                for (int i = 0; i < length; ++i) {
                    text += from[random() % from.size()];
                }
                if (f > 0) {
                    bytes += separator;
                }
                if (quoted) {
                    writeQuoted(text);
                } else {
                    // Not first, a quote is text.
                    if (!text.empty() && random() % 4 == 0) {
                        text.insert(1 + random() % text.size(), 1, '"');
                    }
                    bytes += text;
                }
                record.fields.push_back(text);
            }
            // A 26 first would end the data, the mark first would drop out:
            // the first field is written quoted instead, which it holds the same.
            const std::string_view written = std::string_view(bytes).substr(recordStart);
            if (written.starts_with('\x1a') || (recordStart == 0 && written.starts_with(kByteOrderMark))) {
                const std::string rest = bytes.substr(recordStart + record.fields[0].size());
                bytes.resize(recordStart);
                writeQuoted(record.fields[0]);
                bytes += rest;
            }
            const bool empty = fields == 0 || (fields == 1 && !quoted && record.fields[0].empty());
            if (empty) {
                record.fields.clear();
            }
            if (r + 1 < recordCount || empty || random() % 2 == 0) {
                // CR LF, LF or a CR alone, but no CR alone and then the LF of
                // an empty record, which would be one CR LF.
                const bool nothingWritten = bytes.size() == recordStart;
                const bool afterLoneCarriageReturn = nothingWritten && recordStart > 0 && bytes.back() == '\r';
                const int ending = static_cast<int>(random() % 3);
                bytes += ending == 0 ? "\r\n" : ending == 1 && !afterLoneCarriageReturn ? "\n" : "\r";
                ++line;
            }
            expected.push_back(std::move(record));
        }
        const std::size_t blockSize = 1 + random() % 40;
        const std::size_t chunk = random() % 2 == 0 ? 0 : 1 + random() % blockSize;
        const std::vector<ModelRecord> records = RecordsOf(bytes, separator, blockSize, chunk);
        ASSERT_EQ(expected.size(), records.size()) << testing::PrintToString(bytes);
        for (std::size_t i = 0; i < records.size(); ++i) {
            ASSERT_EQ(expected[i].line, records[i].line) << testing::PrintToString(bytes);
            ASSERT_EQ(expected[i].fields, records[i].fields) << testing::PrintToString(bytes);
        }

        // Any bytes of those that matter, against the model, now and then
        // with the fields after the first few not kept.
        const std::string matter = std::string(
                                       "\"\r\n\x1a\xEF\xBB\xBF"
                                       "1",
                                       8) +
                                   separator;
        std::string any;
        const std::size_t anyLength = random() % 40;
        for (std::size_t i = 0; i < anyLength; ++i) {
            any += matter[random() % matter.size()];
        }
        const bool quoting = random() % 4 != 0;
        ModelRecords model = ModelFieldRecords(any, separator, SIZE_MAX, quoting);
        const std::size_t wanted = random() % 2 == 0 ? kMostFields : 1 + random() % 3;
        try {
            const std::vector<ModelRecord> anyRecords = RecordsOf(any, separator, blockSize, chunk, wanted, quoting);
            EXPECT_EQ(0u, model.quoteFailureLine) << testing::PrintToString(any);
            ASSERT_EQ(model.records.size(), anyRecords.size()) << testing::PrintToString(any);
            for (std::size_t i = 0; i < anyRecords.size(); ++i) {
                std::vector<std::string>& fields = model.records[i].fields;
                fields.resize(std::min(fields.size(), wanted));
                ASSERT_EQ(model.records[i].line, anyRecords[i].line) << testing::PrintToString(any);
                ASSERT_EQ(fields, anyRecords[i].fields) << testing::PrintToString(any) << ", " << wanted;
            }
        } catch (const RunFailure& failure) {
            EXPECT_EQ(model.quoteFailure, failure.Message()) << testing::PrintToString(any);
            EXPECT_EQ(model.quoteFailureLine, failure.Line()) << testing::PrintToString(any);
        }
    }
}

class ReadNextFieldPointTest : public ::testing::Test {
protected:
    // The points of a run, one entry per record read (nothing for an empty
    // one or the header).
    std::vector<std::optional<Point>> PointsOf(const std::string& bytes, const FieldLayout& layout)
    {
        MemoryFileSystem file(bytes);
        ScopedFileSystem scope(file);
        ExtendedPrecisionScope precision;
        FieldReader reader(FileHandle{1}, layout);
        std::vector<std::optional<Point>> points;
        do {
            points.push_back(ReadNextFieldPoint(reader));
        } while (!AtEndOfFields(reader));
        return points;
    }

    std::string FailureOf(const std::string& bytes, const FieldLayout& layout)
    {
        try {
            PointsOf(bytes, layout);
        } catch (const RunFailure& failure) {
            EXPECT_EQ(FailureFile::kPointList, failure.File());
            lastCause_ = failure.Cause();
            return std::to_string(failure.Line()) + ": " + failure.Message();
        }
        return "(no failure)";
    }

    static FieldLayout Layout(char separator, FieldColumn x, FieldColumn y, bool header = false)
    {
        return FieldLayout{separator, header, std::move(x), std::move(y)};
    }

    SeparatorGuard decimal_{','};
    std::optional<FailureCause> lastCause_;  // FailureOf's last failure's
};

TEST_F(ReadNextFieldPointTest, ChosenColumnsByNumberAndName)
{
    const std::string survey = "\xEF\xBB\xBFName;E;N;H\r\n\r\nP1;3512345,678;5412345,123;101,5\r\n";
    for (const FieldLayout& layout :
         {Layout(';', {2, {}}, {3, {}}, true), Layout(';', {0, "E"}, {0, "N"}), Layout(';', {0, "E"}, {3, {}}, true)}) {
        const auto points = PointsOf(survey, layout);
        ASSERT_EQ(3u, points.size());
        EXPECT_FALSE(points[0]);  // the header
        EXPECT_FALSE(points[1]);  // an empty line
        ASSERT_TRUE(points[2]);
        EXPECT_EQ(NarrowToDouble(ParseDecimal("3512345,678")), points[2]->x);
        EXPECT_EQ(NarrowToDouble(ParseDecimal("5412345,123")), points[2]->y);
    }
    // y before x, and one column for both.
    const auto swapped = PointsOf("1;2;3\n", Layout(';', {3, {}}, {1, {}}));
    ASSERT_TRUE(swapped[0]);
    EXPECT_EQ(3.0, swapped[0]->x);
    EXPECT_EQ(1.0, swapped[0]->y);
    const auto same = PointsOf("7;8\n", Layout(';', {2, {}}, {2, {}}));
    ASSERT_TRUE(same[0]);
    EXPECT_EQ(8.0, same[0]->x);
    EXPECT_EQ(8.0, same[0]->y);
}

TEST_F(ReadNextFieldPointTest, FailuresSayTheRecordsFirstLine)
{
    using enum FailureCause;
    const FieldLayout byName = Layout(';', {0, "E"}, {0, "N"});
    const struct {
        std::string bytes;
        FieldLayout layout;
        std::string failure;
        FailureCause cause;
    } rows[] = {
        {"1;2\n3\n", Layout(';', {1, {}}, {2, {}}), "2: The line has 1 field, but y is column 2", kTooFewFields},
        // Not y from the next line, read in place.
        {"1;2\n3\n4;5\n", Layout(';', {1, {}}, {2, {}}), "2: The line has 1 field, but y is column 2", kTooFewFields},
        {"1;2\r3\r4;5\r", Layout(';', {1, {}}, {2, {}}), "2: The line has 1 field, but y is column 2", kTooFewFields},
        {"1;2;3\n\"a\nb\";3\n", Layout(';', {3, {}}, {2, {}}), "2: The line has 2 fields, but x is column 3",
         kTooFewFields},
        {"E;N\n\n5\n", byName, "3: The line has 1 field, but y is column 2 ('N')", kTooFewFields},
        // x before y: the missing y is not looked at.
        {"x\n", Layout(';', {1, {}}, {9, {}}), "1: 'x' is not a valid floating point value", kNotANumber},
        {"\"a\nb\";1e400\n", Layout(';', {2, {}}, {1, {}}), "1: Floating point overflow", kDoubleOverflow},
        {"1;2\n;;\n", Layout(';', {1, {}}, {2, {}}), "2: '' is not a valid floating point value", kNotANumber},
        {"\n\nName;X;Y\n1;2;3\n", byName, "3: No column is named 'E' or 'N' (the header's names: 'Name', 'X', 'Y')",
         kColumnNames},
        {"Z;E;N;E\n", byName, "1: 2 columns are named 'E' (2 and 4); choose one by its number", kColumnNames},
        {"N;E;E;E;E;E;E;E;E;E;E;E;E\n", byName,
         "1: 12 columns are named 'E' (2, 3, 4, 5, 6, 7, 8, 9, 10, 11 and 2 more); choose one by its number",
         kColumnNames},
        {"1;2\n\"a\n", Layout(';', {1, {}}, {2, {}}), "2: Quoted field not closed by the end of the data",
         kQuoteNotClosed},
        {"\"1\"2;3\n", Layout(';', {1, {}}, {2, {}}),
         "1: The quote opened on line 1 closes before '2', not at a field separator or a line end",
         kQuoteNotEndingField},
        // Only x and y are kept, however far; the fields before are counted.
        {"1;2;3;4;5;6;7;8;9\n1;;;;;;;\n", Layout(';', {1, {}}, {9, {}}), "2: The line has 8 fields, but y is column 9",
         kTooFewFields},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(row.failure, FailureOf(row.bytes, row.layout));
        EXPECT_EQ(row.cause, lastCause_);
    }
}

// Where the field separator, CR or LF can be part of a number text, a
// number read in place could run on into the next field or line: such
// records are read field by field. The empty line first lets the record
// after it be read in place where it can be.
TEST(FieldCoordinateTest, SeparatorsThatANumberTextCanHold)
{
    const struct {
        char decimal;
        char separator;
        std::size_t x;  // columns
        std::size_t y;
        std::string bytes;
        std::string points;
    } rows[] = {
        // clang-format off
        {'.',  '5', 3, 2, "\nP5152\n",    "2 1"},      // not y 152
        {'.',  '-', 3, 2, "\nP-3--4\n",   "'' is not a valid floating point value"},  // not x -4
        {',',  ',', 2, 1, "\n1,5\n",      "5 1"},      // not y 1.5
        {'\r', ',', 1, 2, "\n1,1\r5\n",   "The line has 1 field, but y is column 2"},  // not y 1.5
        // clang-format on
        {'\n', ',', 1, 2, "\n1,2\n3,4\n", "1 2 3 4"},  // not y 2.3
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.bytes));
        SeparatorGuard guard(row.decimal);
        ExtendedPrecisionScope precision;
        MemoryFileSystem file(row.bytes);
        ScopedFileSystem scope(file);
        FieldReader reader(FileHandle{1}, FieldLayout{row.separator, false, {row.x, {}}, {row.y, {}}});
        std::string points;
        try {
            do {
                if (const std::optional<Point> point = ReadNextFieldPoint(reader)) {
                    // Appended: see QuotedName in point_fields.cpp.
                    points += points.empty() ? "" : " ";
                    points += testing::PrintToString(point->x);
                    points += " ";
                    points += testing::PrintToString(point->y);
                }
            } while (!AtEndOfFields(reader));
        } catch (const RunFailure& failure) {
            points = failure.Message();
        }
        EXPECT_EQ(row.points, points);
    }
}

// Both shortcuts read a field on into the bytes after it, in the buffer or
// in the gathered texts, and the plain one finds its fields in place; for
// every decimal separator and field separator, whatever the fields around
// them hold, with CRs inside quotes and at line ends, the x and y of a
// record are those of the step-by-step definition, or its failure.
TEST(FieldCoordinateTest, AFieldReadsAsTheStepByStepDefinition)
{
    const auto outcome = [](std::string_view text) {
        try {
            const double value = NarrowToDouble(ParseDecimal(text));
            return "value " + testing::PrintToString(std::bit_cast<std::uint64_t>(value));
        } catch (const RunFailure& failure) {
            return failure.Message();
        }
    };
    std::mt19937_64 random(20260602);
    // The field as written: quoted where it must be or `quote` asks.
    const auto field = [](std::string_view text, char separator, bool quote) {
        quote = quote || text.find_first_of(std::string{separator, '"', '\r', '\n', '\x1a'}) != std::string::npos;
        std::string written = quote ? "\"" : "";
        for (const char c : text) {
            written += c == '"' ? std::string(2, '"') : std::string(1, c);
        }
        return quote ? written + "\"" : written;
    };
    for (const auto& [decimal, cases] : test::SeparatorSweep(2000, 300, 30)) {
        SeparatorGuard guard(decimal);
        ExtendedPrecisionScope precision;
        for (int i = 0; i < cases; ++i) {
            char separator = decimal;
            while (separator == decimal || separator == '"' || separator == '\r' || separator == '\n') {
                separator = static_cast<char>(random());
            }
            // An empty line first: the first record, whose bytes may begin
            // with the byte-order mark, is always gathered byte by byte.
            // Then a name (so that no record starts with a 26) and three
            // number texts; x and y are two of those, in any order, or one.
            const bool quote = random() % 4 == 0;  // the record gathered byte by byte
            std::vector<std::string> texts = {"P" + test::RandomNumberText(random, decimal)};
            std::string bytes = "\n" + field(texts[0], separator, quote);
            for (int f = 1; f < 4; ++f) {
                texts.push_back(test::RandomNumberText(random, decimal));
                bytes += separator + field(texts.back(), separator, quote);
            }
            bytes += random() % 2 == 0 ? "\n" : "\r\n";
            const std::size_t xColumn = 2 + random() % 3;
            const std::size_t yColumn = 2 + random() % 3;
            const std::string& x = texts[xColumn - 1];
            const std::string& y = texts[yColumn - 1];
            const std::string expected = !outcome(x).starts_with("value")   ? outcome(x)
                                         : !outcome(y).starts_with("value") ? outcome(y)
                                                                            : outcome(x) + ", " + outcome(y);
            MemoryFileSystem file(bytes);
            ScopedFileSystem scope(file);
            FieldReader reader(FileHandle{1}, FieldLayout{separator, false, {xColumn, {}}, {yColumn, {}}}, 65536);
            std::string got;
            try {
                ASSERT_FALSE(ReadNextFieldPoint(reader).has_value());
                const std::optional<Point> point = ReadNextFieldPoint(reader);
                ASSERT_TRUE(point.has_value());
                got = "value " + testing::PrintToString(std::bit_cast<std::uint64_t>(point->x)) + ", value " +
                      testing::PrintToString(std::bit_cast<std::uint64_t>(point->y));
            } catch (const RunFailure& failure) {
                got = failure.Message();
            }
            ASSERT_EQ(expected, got) << "decimal " << int(decimal) << ", separator " << int(separator) << ", columns "
                                     << xColumn << "," << yColumn << ": " << testing::PrintToString(bytes);
        }
    }
}

TEST(ResolveColumnsTest, ListsTheHeadersNamesShortly)
{
    std::string header;
    for (int i = 0; i < 100; ++i) {
        header += i == 0 ? "" : ",";
        header.append(i == 1 ? 50 : 3, static_cast<char>('a' + i % 26));
    }
    MemoryFileSystem file(header + "\n");
    ScopedFileSystem scope(file);
    FieldLayout layout;
    layout.x = {0, "X"};
    FieldReader reader(FileHandle{1}, layout);
    ASSERT_TRUE(ReadFieldRecord(reader));
    // Names longer than 40 bytes are cut; the list stops past 160 bytes.
    EXPECT_EQ("no column is named 'X' (the header's names: 'aaa', '" + std::string(40, 'b') +
                  "...', 'ccc', 'ddd', 'eee', 'fff', 'ggg', 'hhh', 'iii', 'jjj', 'kkk', 'lll', 'mmm', 'nnn', "
                  "'ooo', 'ppp', 'qqq', 'rrr' and 82 more)",
              ResolveColumns(reader, reader.fields));
}

TEST(ColumnNameProblemTest, ReadsTheHeaderAlone)
{
    TempDir dir;
    const std::string name = dir.File("survey.csv");
    WriteBytes(name, "\xEF\xBB\xBF\n\"Point\",\"East\",\"North\"\n1,2\n");
    FieldLayout layout;
    layout.x = {0, "East"};
    layout.y = {0, "North"};
    EXPECT_EQ("", ColumnNameProblem(name, layout));
    layout.y = {0, "Nord"};
    EXPECT_EQ("no column is named 'Nord' (the header's names: 'Point', 'East', 'North')",
              ColumnNameProblem(name, layout));
    // The run says why it cannot read a file. A file without records has
    // no header that could hold a name.
    EXPECT_EQ("", ColumnNameProblem(dir.File("missing.csv"), layout));
    WriteBytes(name, "\n\r\n");
    EXPECT_EQ("no column is named 'East' or 'Nord' (the file has no header line)", ColumnNameProblem(name, layout));
    layout.x = {1, {}};
    WriteBytes(name, "");
    EXPECT_EQ("no column is named 'Nord' (the file has no header line)", ColumnNameProblem(name, layout));
}

// A record gives the point of the line "x,y" that holds its x and y texts:
// the run in field mode writes the bare file's script byte for byte, at any
// block size, on one thread and on two.
TEST(FieldModeRunTest, WritesTheScriptOfTheBareFile)
{
    SeparatorGuard decimal('.');
    TempDir dir;
    WriteBytes(dir.File("bare.csv"), "1.5,-2\n0.1,40.48663539\n-599578.125795,1e3\n");
    WriteBytes(dir.File("fields.txt"),
               "\"name\"\t\"y\"\t\"x\"\r\n\"a\tb\"\t-2\t1.5\r\n\"c\"\"d\"\t40.48663539\t0.1\r\n"
               "\r\n\"e\nf\"\t1e3\t-599578.125795\r\n");
    GenerateBoxScript(dir.File("bare.csv"), dir.File("bare.scr"), "10", "72");
    const std::string bare = ReadBytes(dir.File("bare.scr"));
    for (const std::size_t blockSize : {std::size_t{1}, std::size_t{128}, std::size_t{65536}}) {
        for (const bool secondThread : {false, true}) {
            SCOPED_TRACE(testing::Message() << blockSize << (secondThread ? ", second thread" : ""));
            RunOptions options;
            options.readBlockSize = blockSize;
            options.secondThread = secondThread;
            options.fields = FieldLayout{'\t', true, {0, "x"}, {2, {}}};
            GenerateBoxScript(dir.File("fields.txt"), dir.File("fields.scr"), "10", "72", options);
            EXPECT_EQ(bare, ReadBytes(dir.File("fields.scr")));
        }
    }
}

}  // namespace
}  // namespace csvtotav
