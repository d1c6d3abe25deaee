#include "generation_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "memory_file_system.h"
#include "run_failure.h"
#include "test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace csvtotav {
namespace {

using test::Exists;
using test::FaultyFileSystem;
using test::HeldForWriting;
using test::MemoryFileSystem;
using test::ReadBytes;
using test::SeparatorGuard;
using test::TempDir;
using test::WriteBytes;

const std::string kPreamble = "ECOFF\r\nSAVESETTINGS\r\nSELSAVE\r\nFSTYLE solid\r\nLWIDTH 0\r\nCOLOR 72\r\n";
const std::string kPostamble = "SELREST\r\nGETSETTINGS\r\nECON\r\n";

class GenerationRunTest : public ::testing::Test {
protected:
    GenerationRunTest()
        : input_(dir_.File("points.csv"))
        , output_(dir_.File("boxes.scr"))
    {
    }

    // Runs with the given point list bytes; gives the failure's message, or
    // "" for success, and keeps the failure's file and line in failedFile_
    // and failedLine_, and the message of the script's ClosingFailure in
    // closingFailure_. The point list file must come out as it went in.
    std::string Run(const std::string& points, const std::string& size = "10", const std::string& color = "72")
    {
        WriteBytes(input_, points);
        std::string message;
        failedFile_ = FailureFile::kNone;
        failedLine_ = 0;
        failedCause_.reset();
        failedText_.clear();
        closingFailure_.clear();
        try {
            GenerateBoxScript(input_, output_, size, color, options_);
        } catch (const RunFailure& failure) {
            message = failure.what();
            failedFile_ = failure.File();
            failedLine_ = failure.Line();
            failedCause_ = failure.Cause();
            failedText_ = std::string(failure.Text());
            if (const RunFailure* closing = failure.ClosingFailure()) {
                EXPECT_EQ(FailureFile::kBoxScript, closing->File());
                closingFailure_ = closing->Message();
            }
        }
        EXPECT_EQ(points, ReadBytes(input_)) << "the point list file changed";
        return message;
    }

    std::string Script() const { return ReadBytes(output_); }

    TempDir dir_;
    SeparatorGuard separator_{'.'};
    RunOptions options_;
    std::string input_;
    std::string output_;
    FailureFile failedFile_ = FailureFile::kNone;
    std::uint64_t failedLine_ = 0;
    std::optional<FailureCause> failedCause_;
    std::string failedText_;  // the failure's Text()
    std::string closingFailure_;
};

// Compared as bits: a negative half stays negative.
TEST(HalfBoxSizeTest, HalvesBeforeNarrowing)
{
    SeparatorGuard separator('.');
    struct Row {
        const char* text;
        double half;
        const char* message;  // "" where the text has a half
    };
    const Row rows[] = {
        {"10", 5, ""},
        {"-2.5", -1.25, ""},
        {"3e308", 1.5e308, ""},  // beyond the largest double, but not its half
        {"4e308", 0, "Floating point overflow"},
        {"ten", 0, "'ten' is not a valid floating point value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            const double half = HalfBoxSize(row.text);
            EXPECT_EQ("", std::string(row.message));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(row.half), std::bit_cast<std::uint64_t>(half));
        } catch (const RunFailure& failure) {
            EXPECT_EQ(row.message, failure.Message());
            EXPECT_EQ(FailureFile::kNone, failure.File());
        }
    }
}

TEST_F(GenerationRunTest, WritesTheWholeScript)
{
    FaultyFileSystem recording;
    ScopedFileSystem route(recording);
    EXPECT_EQ("", Run("100,50"));
    EXPECT_EQ(kPreamble + "BOX 95.00000,45.00000 105.00000,55.00000\r\n" + kPostamble, Script());
    EXPECT_EQ(134u, Script().size());
    EXPECT_EQ((std::vector<std::size_t>{128, 6}), recording.writeSizes);
    EXPECT_EQ(0, recording.openHandles);
}

TEST_F(GenerationRunTest, ScriptExamples)
{
    struct Row {
        const char* points;
        const char* size;
        const char* box;
    };
    const Row rows[] = {
        {"-2.5,0\n", "1", "BOX -3.00000,-0.50000 -2.00000,0.50000\r\n"},
        {"10.1,-3\r\n", "2.5", "BOX 8.85000,-4.25000 11.35000,-1.75000\r\n"},
        {"100,50\n", "-10", "BOX 105.00000,55.00000 95.00000,45.00000\r\n"},
        {"1,2\n", "0", "BOX 1.00000,2.00000 1.00000,2.00000\r\n"},
        {"0,0\n", "3e308", "BOX -1.5E308,-1.5E308 1.5E308,1.5E308\r\n"},  // halved before narrowing
        {"heading\n\n1,2\n\n3,4", " 2 ",
         "BOX 0.00000,1.00000 2.00000,3.00000\r\nBOX 2.00000,3.00000 4.00000,5.00000\r\n"},
        {"", "10", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.points);
        EXPECT_EQ("", Run(row.points, row.size));
        EXPECT_EQ(kPreamble + row.box + kPostamble, Script());
    }
    EXPECT_EQ(92u, (kPreamble + kPostamble).size());
}

// A caller that read the box size already passes its half: the same bytes
// as the run that reads the text, negative and tiny sizes included.
TEST_F(GenerationRunTest, AHalfReadAheadWritesWhatItsTextWrites)
{
    const std::string points = "1,2\n-3.5,1e-3\n40.48663539,7\n";
    for (const char* size : {"10", "-4", "0.00001", "3e308", "1e-400"}) {
        SCOPED_TRACE(size);
        ASSERT_EQ("", Run(points, size));
        const std::string byText = Script();
        GenerateBoxScript(input_, output_, HalfBoxSize(size), "72", options_);
        EXPECT_EQ(byText, Script());
    }
}

TEST_F(GenerationRunTest, ColourTextGoesInAsGiven)
{
    EXPECT_EQ("", Run("", "10", ""));
    EXPECT_EQ("ECOFF\r\nSAVESETTINGS\r\nSELSAVE\r\nFSTYLE solid\r\nLWIDTH 0\r\nCOLOR \r\n" + kPostamble, Script());
    EXPECT_EQ("", Run("", "10", " red 7 "));
    EXPECT_NE(std::string::npos, Script().find("\r\nCOLOR  red 7 \r\n"));
}

TEST_F(GenerationRunTest, CommaSeparatorReadsAndWritesCommas)
{
    SeparatorGuard comma(',');
    EXPECT_EQ("", Run("100,50\n1,5,2\n", "2,5"));
    EXPECT_EQ(
        kPreamble + "BOX 98,75000,48,75000 101,25000,51,25000\r\nBOX 0,25000,0,75000 2,75000,3,25000\r\n" + kPostamble,
        Script());
    // A change between runs takes effect at the next run.
    EXPECT_EQ("'1.5' is not a valid floating point value", Run("1.5,2\n"));
}

// A separator that also means something to a number text or to a line reads
// as the step-by-step definition reads it, in the window's run and in
// csv2tav's (large blocks, a second thread). The first line is empty where
// the case needs the line after it to start within a filled block.
TEST_F(GenerationRunTest, SeparatorsWithAnotherRoleReadAsDefined)
{
    struct Row {
        const char* name;
        char separator;
        std::string points;
        const char* message;
        std::string boxes;
    };
    const Row rows[] = {
        {"blank: skipped before the number", ' ', " 1,5\n", "", "BOX -4 00000,0 00000 6 00000,10 00000\r\n"},
        {"CR: never reaches a text", '\r', "\n5,\r9\n", "", "BOX 0\r00000,4\r00000 10\r00000,14\r00000\r\n"},
        {"LF: ends the line", '\n', "\n6,\n5\n", "'' is not a valid floating point value", ""},
        {"NUL: ends the text", '\0',
         std::string("\n1\0"
                     "5,2\n",
                     7),
         "",
         std::string("BOX -4\0"
                     "00000,-3\0"
                     "00000 6\0"
                     "00000,7\0"
                     "00000\r\n",
                     39)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SeparatorGuard separator(row.separator);
        for (const bool commandLineRun : {false, true}) {
            SCOPED_TRACE(commandLineRun ? "csv2tav's run" : "the window's run");
            options_.readBlockSize = options_.writeBlockSize = commandLineRun ? 65536 : kPointListBlockSize;
            options_.secondThread = commandLineRun;
            EXPECT_EQ(row.message, Run(row.points));
            EXPECT_EQ(kPreamble + row.boxes + (*row.message == '\0' ? kPostamble : ""), Script());
        }
    }
}

TEST_F(GenerationRunTest, BlockBoundariesNeverSplitALine)
{
    std::string points;
    std::string boxes;
    for (int i = 1; i <= 40; ++i) {
        points += std::to_string(i * 1000) + ".125," + std::to_string(-i) + "\n";
        boxes += "BOX " + std::to_string(i * 1000 - 5) + ".12500," + std::to_string(-i - 5) + ".00000 " +
                 std::to_string(i * 1000 + 5) + ".12500," + std::to_string(-i + 5) + ".00000\r\n";
    }
    EXPECT_EQ("", Run(points));
    EXPECT_EQ(kPreamble + boxes + kPostamble, Script());
}

TEST_F(GenerationRunTest, NumberFailuresKeepWhatWasWritten)
{
    struct Row {
        const char* points;
        const char* size;
        const char* message;
        const char* boxes;
    };
    const Row rows[] = {
        {"1,2\n", "", "'' is not a valid floating point value", ""},
        {"1,2\n", "4e308", "Floating point overflow", ""},
        {"1,2\n", "ten", "'ten' is not a valid floating point value", ""},
        {"1,1\n2,2\n3,x\n4,4\n", "2", "'x' is not a valid floating point value",
         "BOX 0.00000,0.00000 2.00000,2.00000\r\nBOX 1.00000,1.00000 3.00000,3.00000\r\n"},
        {"1e400,abc\n", "2", "Floating point overflow", ""},
        {"1,2\r3,4\r", "2", "'1,23' is not a valid floating point value", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.points);
        EXPECT_EQ(row.message, Run(row.points, row.size));
        EXPECT_EQ(kPreamble + row.boxes, Script());
    }
    // A failed run leaves nothing behind: the next one runs as if it never happened.
    EXPECT_EQ("", Run("1,2\n"));
    EXPECT_EQ(kPreamble + "BOX -4.00000,-3.00000 6.00000,7.00000\r\n" + kPostamble, Script());
}

TEST_F(GenerationRunTest, OpenFailuresTouchNothing)
{
    WriteBytes(output_, "keep me");
    try {
        GenerateBoxScript(dir_.File("missing.csv"), output_, "10", "72");
        ADD_FAILURE();
    } catch (const RunFailure& failure) {
        EXPECT_STREQ("File not found", failure.what());
    }
    try {
        GenerateBoxScript(dir_.File("no/such/folder.csv"), output_, "10", "72");
        ADD_FAILURE();
    } catch (const RunFailure& failure) {
        EXPECT_STREQ("Invalid filename", failure.what());
    }
    try {
        GenerateBoxScript(dir_.path(), output_, "10", "72");  // a folder as the point list
        ADD_FAILURE();
    } catch (const RunFailure& failure) {
        EXPECT_STREQ("File access denied", failure.what());
    }
    EXPECT_EQ("keep me", ReadBytes(output_));

    output_ = dir_.File("no/such/folder.scr");
    EXPECT_EQ("Invalid filename", Run("1,2\n"));
    EXPECT_FALSE(Exists(output_));
    output_ = dir_.path();  // a folder as the box script: refused even to root
    EXPECT_EQ("File access denied", Run("1,2\n"));
}

TEST_F(GenerationRunTest, TheFileBeingReadIsNeverTheScript)
{
    CSVTOTAV_SKIP_UNDER_NODE("no hard links (EMLINK), no dup2 onto standard output");
    const std::string points = "1,2\n3,4\n";
    output_ = input_;
    EXPECT_EQ("I/O error 32", Run(points));

    const std::string hard = dir_.File("hard.scr");
    std::filesystem::create_hard_link(input_, hard);
    output_ = hard;
    EXPECT_EQ("I/O error 32", Run(points));

    output_ = dir_.path() + "/./points.csv";
    EXPECT_EQ("I/O error 32", Run(points));

#ifndef _WIN32
    {
        // Standard output appending to the point list, as "csv2tav - -o - <
        // p.csv >> p.csv" would have it where the plan did not refuse it
        // first: the file layer's own check refuses it. Nothing may print
        // while descriptor 1 is the point list.
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        const int appending = open(input_.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(appending, 0);
        dup2(appending, STDOUT_FILENO);
        close(appending);
        output_ = StandardOutputName();
        WriteBytes(input_, points);
        std::string message;
        try {
            GenerateBoxScript(input_, output_, "10", "72", options_);
        } catch (const RunFailure& failure) {
            message = failure.Message();
        }
        dup2(saved, STDOUT_FILENO);
        close(saved);
        EXPECT_EQ("I/O error 32", message);
        EXPECT_EQ(points, ReadBytes(input_));
    }
#endif

    if (test::RunningUnderWine()) {
        GTEST_SKIP() << "wine makes an empty file in place of a symbolic link";
    }
    const std::string link = dir_.File("link.scr");
#ifdef _WIN32
    std::error_code error;
    std::filesystem::create_symlink(input_, link, error);
    if (error) {
        GTEST_SKIP() << "no symbolic link without the right to make one: " << error.message();
    }
#else
    std::filesystem::create_symlink(input_, link);
#endif
    output_ = link;
    EXPECT_EQ("I/O error 32", Run(points));
}

TEST_F(GenerationRunTest, FilesHeldForWritingElsewhereAreRefused)
{
    CSVTOTAV_SKIP_UNDER_NODE("no file locks (F_OFD_SETLK fails)");
    WriteBytes(output_, "keep me");
    WriteBytes(input_, "1,2\n");
    {
        HeldForWriting held(input_);
        EXPECT_EQ("I/O error 32", Run("1,2\n"));
        EXPECT_EQ("keep me", Script());
    }
    {
        HeldForWriting held(output_);
        EXPECT_EQ("I/O error 32", Run("1,2\n"));
        EXPECT_EQ("keep me", Script());
    }
}

TEST_F(GenerationRunTest, DeviceScripts)
{
    output_ = test::NullDeviceName();
    EXPECT_EQ("", Run("1,2\n"));
    // The null device read and written at once: each side is its own.
    EXPECT_NO_THROW(GenerateBoxScript(test::NullDeviceName(), test::NullDeviceName(), "10", "72", options_));
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full";
#else
    output_ = "/dev/full";
    EXPECT_EQ("I/O error 112", Run("1,2\n"));  // the first block
#endif
}

TEST_F(GenerationRunTest, InjectedFileFailures)
{
    const std::string points = "1,1\n" + std::string(200, ' ') + "2,2\n3,3\n";
    const std::string box1 = "BOX -4.00000,-4.00000 6.00000,6.00000\r\n";
    const std::string box2 = "BOX -3.00000,-3.00000 7.00000,7.00000\r\n";
    const std::string box3 = "BOX -2.00000,-2.00000 8.00000,8.00000\r\n";
    const std::string whole = kPreamble + box1 + box2 + box3 + kPostamble;  // 209 bytes: 128 + 81
    ASSERT_EQ(209u, whole.size());
    struct Row {
        const char* name;
        int failRead;
        int failWrite;
        bool failClosePoints;
        bool failCloseScript;
        std::string script;
    };
    const Row rows[] = {
        {"a read in the middle", 2, 0, false, false, kPreamble + box1},
        {"the first write", 0, 1, false, false, ""},
        {"the last write", 0, 2, false, false, whole.substr(0, 128)},
        {"closing the point list", 0, 0, true, false, whole},
        {"closing the script", 0, 0, false, true, whole},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaultyFileSystem faulty;
        faulty.failReadNumber = row.failRead;
        faulty.failWriteNumber = row.failWrite;
        faulty.failCloseOfPointList = row.failClosePoints;
        faulty.failCloseOfScript = row.failCloseScript;
        faulty.failCode = -5;
        ScopedFileSystem route(faulty);
        EXPECT_EQ("I/O error -5", Run(points));
        EXPECT_EQ(row.script, Script());
        EXPECT_EQ(0, faulty.openHandles);
    }
}

// A run that fails keeps its own failure, and where passing the script's
// last bytes to it or closing it fails as well, that failure comes with it:
// the script is shorter than the run's failure alone says. The bad number
// ends a script of 181 bytes, which large blocks hold back until then.
TEST_F(GenerationRunTest, AFailureToCloseAtAFailureIsKept)
{
    const std::string points = "1,1\n2,2\n3,3\nbad,line\n";
    const std::string written = kPreamble + "BOX -4.00000,-4.00000 6.00000,6.00000\r\n" +
                                "BOX -3.00000,-3.00000 7.00000,7.00000\r\n" +
                                "BOX -2.00000,-2.00000 8.00000,8.00000\r\n";
    ASSERT_EQ(181u, written.size());
    struct Row {
        const char* name;
        std::size_t blockSize;
        int failWrite;
        bool failCloseScript;
        std::string script;
    };
    const Row rows[] = {
        {"the last write, 128-byte blocks", 128, 2, false, written.substr(0, 128)},
        {"the last write, 64 KiB blocks", 65536, 1, false, ""},
        {"closing, 128-byte blocks", 128, 0, true, written},
        {"closing, 64 KiB blocks", 65536, 0, true, written},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool secondThread : {false, true}) {
            SCOPED_TRACE(secondThread ? "second thread" : "one thread");
            FaultyFileSystem faulty;
            faulty.failWriteNumber = row.failWrite;
            faulty.failCloseOfScript = row.failCloseScript;
            faulty.failCode = -5;
            ScopedFileSystem route(faulty);
            options_.readBlockSize = options_.writeBlockSize = row.blockSize;
            options_.secondThread = secondThread;
            EXPECT_EQ("'bad' is not a valid floating point value", Run(points));
            EXPECT_EQ(FailureFile::kPointList, failedFile_);
            EXPECT_EQ(4u, failedLine_);
            EXPECT_EQ("I/O error -5", closingFailure_);
            EXPECT_EQ(row.script, Script());
            EXPECT_EQ(0, faulty.openHandles);
        }
    }
}

// A failure names the file it concerns and, for a number, the point list
// line, counted from 1 as every LF ends one, whichever way the line was read:
// straight from the buffer as a plain point or a whole line, or gathered
// across blocks. A read failure names no line. Two threads name the same.
TEST_F(GenerationRunTest, FailuresNameTheirFileAndLine)
{
    using enum FailureFile;
    using enum FailureCause;
    const std::string blanks(200, ' ');  // a line over two 128-byte blocks
    const std::string bad = "' is not a valid floating point value";
    struct Row {
        const char* name;
        std::string points;
        const char* size;
        void (*fault)(test::FaultyFileSystem&);
        std::string message;
        FailureFile file;
        std::uint64_t line;
        FailureCause cause;
        std::string text = "";  // the failure's Text()
    };
    const auto none = [](test::FaultyFileSystem&) {};
    const Row rows[] = {
        {"opening the point list", "1,2\n", "10", [](auto& f) { f.failOpen = true; }, "I/O error -5", kPointList, 0,
         kFileOperation},
        {"creating the script", "1,2\n", "10", [](auto& f) { f.failCreate = true; }, "I/O error -5", kBoxScript, 0,
         kFileOperation},
        {"a script of unknown kind", "1,2\n", "10", [](auto& f) { f.reportUnknownKind = true; }, "I/O error 105",
         kBoxScript, 0, kFileOperation},
        {"a read", "1,2\n" + blanks + "3,4\n", "10", [](auto& f) { f.failReadNumber = 2; }, "I/O error -5", kPointList,
         0, kFileOperation},
        {"a write", "1,2\n", "10", [](auto& f) { f.failWriteNumber = 1; }, "I/O error -5", kBoxScript, 0,
         kFileOperation},
        {"closing the point list", "1,2\n", "10", [](auto& f) { f.failCloseOfPointList = true; }, "I/O error -5",
         kPointList, 0, kFileOperation},
        {"closing the script", "1,2\n", "10", [](auto& f) { f.failCloseOfScript = true; }, "I/O error -5", kBoxScript,
         0, kFileOperation},
        {"the box size", "1,2\n", "ten", none, "'ten" + bad, kNone, 0, kNotANumber, "ten"},
        {"half the box size", "1,2\n", "4e308", none, "Floating point overflow", kNone, 0, kDoubleOverflow},
        {"after plain points", "1,1\n2,2\r\n3,x\n", "10", none, "'x" + bad, kPointList, 3, kNotANumber, "x"},
        {"after lines of no point", "\r\n\nheading\n 4 , 5 \n1e400,0\n", "10", none, "Floating point overflow",
         kPointList, 5, kDoubleOverflow},
        {"after a line over two blocks", "1,1\n" + blanks + "2,2\n1,1e400", "10", none, "Floating point overflow",
         kPointList, 3, kDoubleOverflow},
        {"LF CR line ends", "1,1\n\r2,2\n\r3,y\n\r", "10", none, "'y" + bad, kPointList, 3, kNotANumber, "y"},
        {"a CR alone ends no line", "\n1,1\r2,2\n", "10", none, "'1,12" + bad, kPointList, 2, kNotANumber, "1,12"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool secondThread : {false, true}) {
            SCOPED_TRACE(secondThread ? "second thread" : "one thread");
            test::FaultyFileSystem faulty;
            faulty.failCode = -5;
            row.fault(faulty);
            ScopedFileSystem route(faulty);
            options_.secondThread = secondThread;
            EXPECT_EQ(row.message, Run(row.points, row.size));
            EXPECT_EQ(row.file, failedFile_);
            EXPECT_EQ(row.line, failedLine_);
            EXPECT_EQ(row.cause, failedCause_);
            EXPECT_EQ(row.text, failedText_);
            EXPECT_EQ(0, faulty.openHandles);
        }
    }
}

// An allocation that fails anywhere in a run, on either thread, fails the
// run with "Out of memory" after it closed its files as at any failure.
TEST_F(GenerationRunTest, AnAllocationFailureIsOutOfMemory)
{
    const std::string points = "1,1\n" + std::string(200, ' ') + "2,2\n3,3\n";
    const std::string box1 = "BOX -4.00000,-4.00000 6.00000,6.00000\r\n";
    const std::string whole = kPreamble + box1 + "BOX -3.00000,-3.00000 7.00000,7.00000\r\n" +
                              "BOX -2.00000,-2.00000 8.00000,8.00000\r\n" + kPostamble;
    struct Row {
        const char* name;
        void (*fault)(test::FaultyFileSystem&);
        bool scriptMade;
        std::string script;
    };
    const Row rows[] = {
        {"opening the point list", [](auto& f) { f.failOpen = true; }, false, ""},
        {"reading the second block", [](auto& f) { f.failReadNumber = 2; }, true, kPreamble + box1},
        // The block the failed write was given is still in the buffer, and
        // closing writes it.
        {"writing the first block", [](auto& f) { f.failWriteNumber = 1; }, true, whole.substr(0, 128)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool secondThread : {false, true}) {
            SCOPED_TRACE(secondThread ? "second thread" : "one thread");
            test::TempDir dir;
            output_ = dir.File("boxes.scr");
            test::FaultyFileSystem faulty;
            faulty.throwOutOfMemory = true;
            row.fault(faulty);
            ScopedFileSystem route(faulty);
            options_.secondThread = secondThread;
            EXPECT_EQ("Out of memory", Run(points));
            EXPECT_EQ(FailureFile::kNone, failedFile_);
            EXPECT_EQ(0u, failedLine_);
            EXPECT_EQ(row.scriptMade, Exists(output_));
            if (row.scriptMade) {
                EXPECT_EQ(row.script, Script());
            }
            EXPECT_EQ(0, faulty.openHandles);
        }
    }
}

// A line text of kLongestPointListLine bytes (CRs not counted) is read whole;
// one byte more fails the run on its line, keeping the script so far, and so
// does an input that never ends its first line, as /dev/zero.
TEST_F(GenerationRunTest, ALineLongerThanTheLongestFailsTheRun)
{
    constexpr std::uint64_t kLongest = kLongestPointListLine;
    const std::string box1 = "BOX -4.00000,-4.00000 6.00000,6.00000\r\n";
    const std::string box2 = "BOX -3.00000,-3.00000 7.00000,7.00000\r\n";
    struct Row {
        const char* name;
        std::vector<MemoryFileSystem::Piece> pieces;
        std::string message;
        std::uint64_t line;
        std::string script;
    };
    const Row rows[] = {
        {"at the longest",
         {{"1,1\n", 1}, {"\r", 1}, {" ", kLongest - 3}, {"2,2\r\n", 1}},
         "",
         0,
         kPreamble + box1 + box2 + kPostamble},
        {"one byte longer",
         {{"1,1\n", 1}, {" ", kLongest - 2}, {"2,2\n", 1}},
         "Line longer than 67108864 bytes",
         2,
         kPreamble + box1},
        {"endless NUL bytes", {{std::string(1, '\0'), UINT64_MAX}}, "Line longer than 67108864 bytes", 1, kPreamble},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryFileSystem generated(row.pieces);
        ScopedFileSystem route(generated);
        options_.readBlockSize = 65536;  // the limit is the same at every block size, and this is quicker
        std::string message;
        try {
            GenerateBoxScript(input_, output_, "10", "72", options_);
        } catch (const RunFailure& failure) {
            message = failure.Message();
            EXPECT_EQ(FailureFile::kPointList, failure.File());
            EXPECT_EQ(row.line, failure.Line());
        }
        EXPECT_EQ(row.message, message);
        EXPECT_EQ(row.script, generated.BoxScript());
    }
}

// Writing the BOX lines on a second thread changes nothing a user can see:
// the same bytes through the same writes, and after a failure the same
// message and the same bytes kept, whichever of a read, a number or a
// write fails first (a write that fails ends the reading at the point a
// single thread would have stopped, even with a bad number further on).
TEST_F(GenerationRunTest, SecondThreadWritesWhatOneThreadWrites)
{
    std::string points;
    std::string badAt9000;  // the same with "1,x" as its 9000th point
    for (int i = 0; i < 12000; ++i) {
        std::string line = std::to_string(i * 37 % 100000) + "." + std::to_string(i % 1000) + "," + std::to_string(-i) +
                           (i % 7 == 0 ? "\r\n" : "\n");
        if (i % 1000 == 999) {
            line += " 5 , 6 \n\nno comma\n";  // lines the general path reads
        }
        points += line;
        badAt9000 += i == 8999 ? "1,x\n" : line;
    }
    constexpr int kLast = -1;
    const std::string bad = "'x' is not a valid floating point value";
    const std::string failed = "I/O error -5";
    struct Row {
        const char* name;
        const std::string* points;
        std::size_t blockSize;
        int failRead;
        int failWrite;
        const std::string message;
    };
    const Row rows[] = {
        {"whole, 128-byte blocks", &points, 128, 0, 0, ""},
        {"whole, 1000-byte blocks", &points, 1000, 0, 0, ""},
        {"whole, 64 KiB blocks", &points, 65536, 0, 0, ""},
        {"a bad number", &badAt9000, 128, 0, 0, bad},
        {"a write fails before the bad number", &badAt9000, 128, 0, 1500, failed},
        {"a write would fail after the bad number", &badAt9000, 128, 0, 4500, bad},
        {"a read fails", &points, 128, 1000, 0, failed},
        {"a write fails before the failing read", &points, 128, 1000, 900, failed},
        {"the first write fails", &points, 65536, 0, 1, failed},
        {"the last write fails", &points, 128, 0, kLast, failed},
    };
    int lastWrite = 0;  // of the first row's runs
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string outcome[2];
        std::vector<std::size_t> writes[2];
        for (const bool secondThread : {false, true}) {
            FaultyFileSystem faulty;
            faulty.failReadNumber = row.failRead;
            faulty.failWriteNumber = row.failWrite == kLast ? lastWrite : row.failWrite;
            faulty.failCode = -5;
            ScopedFileSystem route(faulty);
            options_.readBlockSize = options_.writeBlockSize = row.blockSize;
            options_.secondThread = secondThread;
            const std::string message = Run(*row.points);
            EXPECT_EQ(row.message, message);
            outcome[secondThread] = message + " | " + Script();
            writes[secondThread] = faulty.writeSizes;
            EXPECT_EQ(0, faulty.openHandles);
        }
        EXPECT_EQ(outcome[0], outcome[1]);
        if (&row == &rows[0]) {
            lastWrite = static_cast<int>(writes[0].size());
        }
        EXPECT_EQ(writes[0], writes[1]);
    }
}

// The point hook sees every point the script gets, in order, however the
// line was read and on one thread or two (over more than one batch), and
// nothing from the failing line on.
TEST_F(GenerationRunTest, PointReadSeesEachPointInOrder)
{
    std::string points;
    std::vector<double> expected;
    for (int i = 0; i < 40000; ++i) {
        points += std::to_string(i) + ".5," + std::to_string(-i) + (i % 1000 == 0 ? "\n no comma\n\n 7 , 8 \n" : "\n");
        expected.insert(expected.end(), {i + 0.5, -static_cast<double>(i)});
        if (i % 1000 == 0) {
            expected.insert(expected.end(), {7, 8});
        }
    }
    points += "1,x\n2,3\n";
    for (const bool secondThread : {false, true}) {
        SCOPED_TRACE(secondThread ? "second thread" : "one thread");
        std::vector<double> seen;
        options_.readBlockSize = options_.writeBlockSize = 65536;
        options_.secondThread = secondThread;
        options_.pointRead = [&seen](const Point& point) { seen.insert(seen.end(), {point.x, point.y}); };
        EXPECT_EQ("'x' is not a valid floating point value", Run(points));
        EXPECT_EQ(expected, seen);
    }
}

}  // namespace
}  // namespace csvtotav
