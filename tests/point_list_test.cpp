#include "point_list.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "extended.h"
#include "number_text.h"
#include "run_failure.h"
#include "separator_sweep.h"
#include "test_files.h"

namespace csvtotav {
namespace {

using test::ReadBytes;
using test::SeparatorGuard;
using test::TempDir;
using test::WriteBytes;

using Lines = std::vector<std::string>;

// Reads a file the way a run does: a line, then the end test, until the end.
Lines LinesOf(const std::string& bytes, std::size_t blockSize = kPointListBlockSize)
{
    TempDir dir;
    const std::string name = dir.File("points.csv");
    WriteBytes(name, bytes);
    FileHandle file;
    EXPECT_EQ(kIoSuccess, PlatformFileSystem().OpenForReading(name, file));
    PointListReader reader(file, blockSize);
    Lines lines;
    do {
        lines.push_back(ReadPointLine(reader));
    } while (!AtEndOfPoints(reader));
    PlatformFileSystem().Close(file);
    return lines;
}

struct LineRow {
    const char* name;
    std::string bytes;
    Lines lines;
};

TEST(ReadPointLineTest, SplitsAtLfAndDropsEveryCr)
{
    const std::string s26(1, '\x1a');
    const LineRow rows[] = {
        {"empty file", "", {""}},
        {"CR LF", "1,2\r\n3,4\r\n", {"1,2", "3,4"}},
        {"LF", "1,2\n3,4\n", {"1,2", "3,4"}},
        {"LF CR", "1,2\n\r3,4\n\r", {"1,2", "3,4", ""}},
        {"last line without end", "1,2\n3,4", {"1,2", "3,4"}},
        {"lone CR inside a line", "1\r,2\n", {"1,2"}},
        {"CR alone ends no line", "1,2\r3,4\r", {"1,23,4"}},
        {"empty and CR-only lines", "\n\r\r\n1,2\n\n", {"", "", "1,2", ""}},
        {"26 first in the file", s26 + "1,2\n", {""}},
        {"26 at a line start ends the data", "1,2\n" + s26 + "3,4\n", {"1,2"}},
        {"26 after a CR is inside the line", "1,2\n\r" + s26 + "\n3,4", {"1,2", s26, "3,4"}},
        {"26 inside a line is ordinary", "1,2" + s26 + "\n3,4", {"1,2" + s26, "3,4"}},
        {"NUL and high bytes stay",
         std::string("\xEF\xBB\xBF"
                     "1,\0"
                     "2\n",
                     8),
         {std::string("\xEF\xBB\xBF"
                      "1,\0"
                      "2",
                      7)}},
    };
    for (const LineRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.lines, LinesOf(row.bytes));
    }
}

TEST(ReadPointLineTest, BlockBoundariesChangeNothing)
{
    // CR at offset 127 with LF at 128 is one line end; CR at 127 with a digit
    // at 128 is dropped; a 26 at offset 128 inside a line stays in it.
    const std::string pad(125, ' ');
    const std::string s26(1, '\x1a');
    const LineRow rows[] = {
        {"CR LF across blocks", "1," + pad + "\r\n3,4\n", {"1," + pad, "3,4"}},
        {"CR then digit across blocks", "1," + pad + "\r5,6\n", {"1," + pad + "5,6"}},
        {"26 at offset 128 inside a line", "1," + pad + "9" + s26 + "\n", {"1," + pad + "9" + s26}},
        {"26 at offset 128 at a line start", "1," + pad + "\n" + s26 + "3,4\n", {"1," + pad}},
        {"a line of several thousand bytes", std::string(5000, ' ') + "1,2\n", {std::string(5000, ' ') + "1,2"}},
    };
    for (const LineRow& row : rows) {
        SCOPED_TRACE(row.name);
        for (std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{127}, std::size_t{128},
                                      std::size_t{129}, std::size_t{65536}}) {
            SCOPED_TRACE(blockSize);
            EXPECT_EQ(row.lines, LinesOf(row.bytes, blockSize));
        }
    }
}

TEST(SplitPointLineTest, SplitsAtTheLastCommaTrimmingNothing)
{
    struct Row {
        std::string text;
        bool split;
        std::string x;
        std::string y;
    };
    const Row rows[] = {
        {"1,2", true, "1", "2"}, {"1,2,3", true, "1,2", "3"}, {" 1 ,\t2 ", true, " 1 ", "\t2 "}, {",2", true, "", "2"},
        {"1,", true, "1", ""},   {",", true, "", ""},         {"x y z", false, "", ""},          {"", false, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<PointTexts> texts = SplitPointLine(row.text);
        ASSERT_EQ(row.split, texts.has_value());
        if (texts) {
            EXPECT_EQ(row.x, texts->x);
            EXPECT_EQ(row.y, texts->y);
        }
    }
}

class ReadNextPointTest : public ::testing::Test {
protected:
    std::vector<std::optional<Point>> PointsOf(const std::string& bytes)
    {
        const std::string name = dir_.File("points.csv");
        WriteBytes(name, bytes);
        FileHandle file;
        EXPECT_EQ(kIoSuccess, PlatformFileSystem().OpenForReading(name, file));
        PointListReader reader(file);
        std::vector<std::optional<Point>> points;
        try {
            do {
                points.push_back(ReadNextPoint(reader));
            } while (!AtEndOfPoints(reader));
        } catch (...) {
            PlatformFileSystem().Close(file);
            throw;
        }
        PlatformFileSystem().Close(file);
        return points;
    }

    std::string FailureOf(const std::string& bytes)
    {
        try {
            PointsOf(bytes);
        } catch (const RunFailure& failure) {
            return failure.what();
        }
        return "(no failure)";
    }

    TempDir dir_;
};

TEST_F(ReadNextPointTest, GivesPointsAndPassesOverLinesWithout)
{
    SeparatorGuard separator('.');
    const auto points = PointsOf("x y\n\n1.5,-2\n  3 , 4  \n");
    ASSERT_EQ(4u, points.size());
    EXPECT_FALSE(points[0]);
    EXPECT_FALSE(points[1]);
    ASSERT_TRUE(points[2]);
    EXPECT_EQ(1.5, points[2]->x);
    EXPECT_EQ(-2.0, points[2]->y);
    ASSERT_TRUE(points[3]);
    EXPECT_EQ(3.0, points[3]->x);
    EXPECT_EQ(4.0, points[3]->y);
}

TEST_F(ReadNextPointTest, TheSeparatorDecidesLinesWithSeveralCommas)
{
    {
        SeparatorGuard separator(',');
        const auto points = PointsOf("1,2,3\n1,2\r3,4\r");
        ASSERT_TRUE(points[0]);
        EXPECT_EQ(1.2, points[0]->x);
        EXPECT_EQ(3.0, points[0]->y);
        ASSERT_TRUE(points[1]);
        EXPECT_EQ(1.23, points[1]->x);
        EXPECT_EQ(4.0, points[1]->y);
    }
    SeparatorGuard separator('.');
    EXPECT_EQ("'1,2' is not a valid floating point value", FailureOf("1,2,3\n"));
}

TEST_F(ReadNextPointTest, FailsOnTheXTextFirst)
{
    SeparatorGuard separator('.');
    EXPECT_EQ("Floating point overflow", FailureOf("1e400,abc\n"));
    EXPECT_EQ("'abc' is not a valid floating point value", FailureOf("abc,1e400\n"));
    EXPECT_EQ("'' is not a valid floating point value", FailureOf(",5\n"));
    EXPECT_EQ("'x' is not a valid floating point value", FailureOf("x,y\n1,2\n"));  // a comma heading
    EXPECT_EQ("' 2\t' is not a valid floating point value", FailureOf("1, 2\t\n"));
}

// One line's outcome: "-" for no point, the point's bits, or the failure.
std::string Outcome(const std::optional<Point>& point)
{
    if (!point) {
        return "-";
    }
    const auto bits = [](double value) { return static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)); };
    char text[40];
    std::snprintf(text, sizeof text, "%016llx %016llx", bits(point->x), bits(point->y));
    return text;
}

// The step-by-step reading of one line: ReadPointLine, SplitPointLine, then
// NarrowToDouble(ParseDecimal(...)) of x and of y.
std::optional<Point> PointStepByStep(PointListReader& reader)
{
    const std::string line = ReadPointLine(reader);
    const std::optional<PointTexts> texts = SplitPointLine(line);
    if (line.empty() || !texts) {
        return std::nullopt;
    }
    Point point;
    point.x = NarrowToDouble(ParseDecimal(texts->x));
    point.y = NarrowToDouble(ParseDecimal(texts->y));
    return point;
}

// The run's reading of one line, ReadNextPoint, which tries TakePlainPoint
// first; the lines the shortcut takes are counted.
struct ReadByShortcuts {
    std::optional<Point> operator()(PointListReader& reader)
    {
        ExtendedPrecisionScope precision;
        if (Point point; TakePlainPoint(reader, point)) {
            ++taken;
            return point;
        }
        return ReadNextPoint(reader);
    }

    int taken = 0;
};

// The outcome of every line of a file, read one way or the other, going on
// past a number that fails (its line has been taken whole). The end test
// comes after every other line: the lines after the others reach
// TakePlainPoint where a 26 starts them, which a run never lets it see.
template <typename ReadPoint>
std::vector<std::string> OutcomesOf(const std::string& name, std::size_t blockSize, ReadPoint&& readPoint)
{
    FileHandle file;
    EXPECT_EQ(kIoSuccess, PlatformFileSystem().OpenForReading(name, file));
    PointListReader reader(file, blockSize);
    std::vector<std::string> outcomes;
    do {
        try {
            outcomes.push_back(Outcome(readPoint(reader)));
        } catch (const RunFailure& failure) {
            outcomes.push_back(failure.what());
        }
    } while (outcomes.size() % 2 == 1 ? !AtEndOfPoints(reader) : !reader.block.ended);
    PlatformFileSystem().Close(file);
    return outcomes;
}

// Lines TakePlainPoint must leave to ReadNextPoint (more, through a whole
// run, in generation_run_test.cpp). A run never hands it a line that starts
// with a 26, nor "," as the separator, but it declines them on its own.
TEST(TakePlainPointTest, LeavesLinesItWouldReadOtherwise)
{
    struct Row {
        const char* name;
        char separator;
        std::string bytes;
    };
    const Row rows[] = {
        {"blank before y: skipped", ' ', "\n1, 5\n"},
        {"26 at a line start: the end", '\x1a',
         "\n\x1a"
         "5,1\n"},
        {"two commas: the last splits", ',', "\n1,5,,2\n"},
    };
    TempDir dir;
    const std::string name = dir.File("points.csv");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SeparatorGuard separator(row.separator);
        WriteBytes(name, row.bytes);
        ReadByShortcuts shortcuts;
        EXPECT_EQ(OutcomesOf(name, kPointListBlockSize, PointStepByStep),
                  OutcomesOf(name, kPointListBlockSize, shortcuts));
        EXPECT_EQ(0, shortcuts.taken);
    }
}

// Whole files through the run's shortcuts against the step-by-step reading,
// for every separator byte, in the window's 128-byte blocks and in blocks
// that hold whole files.
TEST(TakePlainPointTest, SweepOverEverySeparatorMatchesTheStepByStepReading)
{
    TempDir dir;
    ReadByShortcuts shortcuts;
    for (const auto& [separator, files] : test::SeparatorSweep(200, 40, 4)) {
        SeparatorGuard guard(separator);
        const int byte = static_cast<unsigned char>(separator);
        std::mt19937_64 random(31 + byte);
        for (int i = 0; i < files; ++i) {
            const std::string bytes = test::RandomPointList(random, separator, 40);
            // A new file each time: emptying one and writing it again makes
            // the file system write it out at once.
            const std::string name = dir.File(std::to_string(byte) + "-" + std::to_string(i) + ".csv");
            WriteBytes(name, bytes);
            const std::size_t blockSize = i % 2 == 0 ? kPointListBlockSize : 65536;
            ASSERT_EQ(OutcomesOf(name, blockSize, PointStepByStep), OutcomesOf(name, blockSize, shortcuts))
                << "separator byte " << byte << ", bytes " << testing::PrintToString(bytes);
        }
    }
    EXPECT_GT(shortcuts.taken, 5000);  // the plain lines of the plain separators
}

// A line text longer than the reader's longest fails the reading on that
// line, wherever the blocks fall and also where the whole line lies in the
// buffer; its CRs are no part of the text. A test limit of 100 stands in for
// kLongestPointListLine, which the run's tests reach.
TEST(PointListReaderTest, ALineLongerThanTheLongestFails)
{
    SeparatorGuard separator('.');
    TempDir dir;
    const std::string name = dir.File("points.csv");
    const std::string longest = std::string(97, ' ') + "1,2";
    ASSERT_EQ(100u, longest.size());
    struct Row {
        const char* name;
        std::string bytes;
        std::uint64_t failingLine;  // 0: no failure
    };
    const Row rows[] = {
        {"at the longest", "5,6\n" + longest + "\r\n7,8\n", 0},
        {"at the longest with CRs in it", "5,6\n\r" + longest.substr(0, 50) + "\r\r" + longest.substr(50), 0},
        {"one byte longer", "5,6\n " + longest + "\r\n7,8\n", 2},
        {"one byte longer, last and unended", "5,6\n\n " + longest, 3},
        {"no line end at all", std::string(1000, '\0'), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(name, row.bytes);
        for (const std::size_t blockSize : {std::size_t{1}, std::size_t{128}, std::size_t{4096}}) {
            SCOPED_TRACE(blockSize);
            FileHandle file;
            ASSERT_EQ(kIoSuccess, PlatformFileSystem().OpenForReading(name, file));
            PointListReader reader(file, blockSize);
            reader.longestLine = 100;
            std::uint64_t failedLine = 0;
            try {
                do {
                    ReadNextPoint(reader);
                } while (!AtEndOfPoints(reader));
            } catch (const RunFailure& failure) {
                EXPECT_EQ("Line longer than 100 bytes", failure.Message());
                EXPECT_EQ(FailureFile::kPointList, failure.File());
                failedLine = failure.Line();
            }
            PlatformFileSystem().Close(file);
            EXPECT_EQ(row.failingLine, failedLine);
        }
    }
}

TEST(PointListReaderTest, AFailedReadFailsWithItsMessage)
{
    TempDir dir;
    const std::string name = dir.File("points.csv");
    WriteBytes(name, std::string(300, '1') + "\n");
    test::FaultyFileSystem faulty;
    faulty.failReadNumber = 2;
    faulty.failCode = -5;  // EIO
    ScopedFileSystem route(faulty);
    FileHandle file;
    ASSERT_EQ(kIoSuccess, faulty.OpenForReading(name, file));
    PointListReader reader(file);
    try {
        ReadPointLine(reader);
        ADD_FAILURE() << "no failure";
    } catch (const RunFailure& failure) {
        EXPECT_STREQ("I/O error -5", failure.what());
    }
    faulty.Close(file);
}

}  // namespace
}  // namespace csvtotav
