/*
 * Tests FormatBoxLine's corner text and the BoxScriptWriter's buffering. A writer comes from
 * CreateBoxScriptWriter, takes lines through WriteScriptLine, which adds CR LF to each, and is
 * finished by CloseBoxScriptWriter. A ScopedFileSystem routes the writer's file calls into a
 * FaultyFileSystem for its lifetime. That file system records each write's size and the count of
 * open handles, and can report a terminal or an unknown file kind, or fail a chosen write. The
 * tests check the write sizes, the bytes on disk, and that no handle stays open.
 */
#include "box_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_line.h"
#include "run_failure.h"
#include "test_files.h"

namespace csvtotav {
namespace {

using test::FaultyFileSystem;
using test::ReadBytes;
using test::SeparatorGuard;
using test::TempDir;

TEST(FormatBoxLineTest, CornersAreFormedInExtendedPrecision)
{
    // The guard sets the decimal separator for this scope, so every row writes '.' inside its
    // numbers.
    SeparatorGuard separator('.');
    struct Row {
        double x, y, h;
        const char* line;
    };
    // A negative h swaps the corners without reordering them: x - h = 105 comes first. A value too
    // large for fixed decimals comes out in exponent form, as the last row shows.
    const Row rows[] = {
        {100, 50, 5, "BOX 95.00000,45.00000 105.00000,55.00000"},
        {1.5, 2.25, 5, "BOX -3.50000,-2.75000 6.50000,7.25000"},
        {-2.5, 0, 0.5, "BOX -3.00000,-0.50000 -2.00000,0.50000"},
        {10.1, -3, 1.25, "BOX 8.85000,-4.25000 11.35000,-1.75000"},
        {100, 50, -5, "BOX 105.00000,55.00000 95.00000,45.00000"},
        {1, 2, 0, "BOX 1.00000,2.00000 1.00000,2.00000"},
        // The extended sum 9999999999999999.400390625 never passes through a
        // double, which would round it to 1e16.
        {9999999999999998.0, 0, 1.4, "BOX 9999999999999997.00000,-1.40000 9999999999999999.00000,1.40000"},
        {0, 0, 1.5e308, "BOX -1.5E308,-1.5E308 1.5E308,1.5E308"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(row.line, FormatBoxLine(row.x, row.y, row.h));
    }
    // With ',' as decimal separator the comma between x and y stays, so 95,00000 and 45,00000 join
    // as "95,00000,45,00000".
    SeparatorGuard comma(',');
    EXPECT_EQ("BOX 95,00000,45,00000 105,00000,55,00000", FormatBoxLine(100, 50, 5));
}

TEST(BoxScriptWriterTest, DiskFileGetsWholeBlocksAndTheRestAtClose)
{
    TempDir dir;
    FaultyFileSystem recording;
    ScopedFileSystem route(recording);
    BoxScriptWriter writer = CreateBoxScriptWriter(dir.File("out.scr"), FileHandle{});
    const std::string line(60, 'a');  // 62 bytes with CR LF
    for (int i = 0; i < 5; ++i) {
        WriteScriptLine(writer, line);
    }
    // Five lines are 5 × 62 = 310 bytes: two whole 128-byte blocks go out as each fills. The other
    // 310 - 256 = 54 bytes wait in the buffer until close.
    EXPECT_EQ((std::vector<std::size_t>{128, 128}), recording.writeSizes);
    CloseBoxScriptWriter(writer);
    EXPECT_EQ((std::vector<std::size_t>{128, 128, 54}), recording.writeSizes);
    std::string expected;
    for (int i = 0; i < 5; ++i) {
        expected += line + "\r\n";
    }
    EXPECT_EQ(expected, ReadBytes(dir.File("out.scr")));
    EXPECT_EQ(0, recording.openHandles);
}

// A terminal is written at each line end, for the person watching it; the
// null device, a character device no one watches, in blocks like a file.
TEST(BoxScriptWriterTest, OnlyATerminalGetsEachLineAtItsEnd)
{
    struct Row {
        const char* name;
        bool terminal;
        std::vector<std::size_t> writes;
    };
    // A 200-byte line is 202 bytes with CR LF. A terminal gets 128 bytes once the buffer fills,
    // the other 74 at that line's end, and then "c\r\n" at its own end. The null device gets 202 +
    // 3 = 205 bytes as 128 plus 77 at close.
    const Row rows[] = {
        {"a terminal", true, {128, 74, 3}},
        {"the null device", false, {128, 77}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaultyFileSystem recording;
        recording.reportTerminal = row.terminal;
        ScopedFileSystem route(recording);
        BoxScriptWriter writer = CreateBoxScriptWriter(test::NullDeviceName(), FileHandle{});
        WriteScriptLine(writer, std::string(200, 'b'));
        WriteScriptLine(writer, "c");
        CloseBoxScriptWriter(writer);
        EXPECT_EQ(row.writes, recording.writeSizes);
    }
}

TEST(BoxScriptWriterTest, UnknownKindIsRefusedAndClosed)
{
    TempDir dir;
    FaultyFileSystem faulty;
    faulty.reportUnknownKind = true;
    ScopedFileSystem route(faulty);
    try {
        // Creation itself throws, and the handle it opened must still be closed, as the last check
        // requires.
        CreateBoxScriptWriter(dir.File("out.scr"), FileHandle{});
        ADD_FAILURE() << "no failure";
    } catch (const RunFailure& failure) {
        EXPECT_STREQ("I/O error 105", failure.what());
    }
    EXPECT_EQ(0, faulty.openHandles);
}

TEST(BoxScriptWriterTest, FailedWriteDropsItsBytesAndCloseStillCloses)
{
    TempDir dir;
    FaultyFileSystem faulty;
    faulty.failWriteNumber = 2;
    faulty.failCode = kIoDiskFull;
    ScopedFileSystem route(faulty);
    BoxScriptWriter writer = CreateBoxScriptWriter(dir.File("out.scr"), FileHandle{});
    // The first line fills one block and is written at once. The second line makes write number 2,
    // which fails with disk full, reported as error 112.
    const std::string line(126, 'd');  // exactly one block with CR LF
    WriteScriptLine(writer, line);
    try {
        WriteScriptLine(writer, line);
        ADD_FAILURE() << "no failure";
    } catch (const RunFailure& failure) {
        EXPECT_STREQ("I/O error 112", failure.what());
    }
    // The failed block's bytes are gone, so the writer keeps taking lines: "e\r\n" is written at
    // close, after the first line.
    WriteScriptLine(writer, "e");
    CloseBoxScriptWriter(writer);
    EXPECT_EQ(line + "\r\ne\r\n", ReadBytes(dir.File("out.scr")));
    EXPECT_EQ(0, faulty.openHandles);
}

}  // namespace
}  // namespace csvtotav
