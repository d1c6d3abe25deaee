/*
 * Tests console and file helpers. RegularFileSize gives a size only for an existing regular file.
 * WithSystemLineEnds turns each lone LF into CR LF on Windows and changes nothing elsewhere. On
 * Windows, StartConsoleProgram turns wide arguments into UTF-8 without the program name, and
 * StandardErrorShowsProgress is false for NUL and for a pipe. Files are made through
 * PlatformFileSystem with UTF-8 names.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "file_system.h"
#include "test_files.h"
#ifdef _WIN32
#include "win32/program_start.h"
#endif

namespace csvtotav {
namespace {

// Names in UTF-8, made through the file layer, which takes UTF-8 names on
// every system.
void MakeFile(const std::string& name, const std::string& bytes)
{
    // The ASSERT_EQ checks end only this helper when one fails, not the calling test, though the
    // failure is still recorded.
    FileSystem& files = PlatformFileSystem();
    FileHandle file;
    ASSERT_EQ(files.CreateForWriting(name, FileHandle{}, file), kIoSuccess);
    ASSERT_EQ(files.Write(file, bytes.data(), bytes.size()), kIoSuccess);
    ASSERT_EQ(files.Close(file), kIoSuccess);
}

TEST(RegularFileSize, OfRegularFilesOnly)
{
    test::TempDir dir;
    // Names in Latin and Cyrillic letters make the size lookup go through a UTF-8 name.
    const std::string german = dir.File("p\xc3\xbcnkte.csv");
    const std::string russian = dir.File("\xd1\x82\xd0\xbe\xd1\x87\xd0\xba\xd0\xb8.csv");
    MakeFile(german, "1,2\n");
    MakeFile(russian, std::string(70000, ' '));
    EXPECT_EQ(RegularFileSize(german), 4u);
    EXPECT_EQ(RegularFileSize(russian), 70000u);
    EXPECT_EQ(RegularFileSize(dir.File("missing.csv")), std::nullopt);
    // A directory and the null device both exist but are not regular files, so no size is given.
    EXPECT_EQ(RegularFileSize(dir.path()), std::nullopt);
    EXPECT_EQ(RegularFileSize(test::NullDeviceName()), std::nullopt);
}

TEST(WithSystemLineEnds, CrLfOnWindowsOnly)
{
#ifdef _WIN32
    // An LF already after a CR is left alone; only the lone LFs gain a CR.
    EXPECT_EQ(WithSystemLineEnds("\na\nb\r\n\n"), "\r\na\r\nb\r\n\r\n");
#else
    EXPECT_EQ(WithSystemLineEnds("\na\nb\r\n\n"), "\na\nb\r\n\n");
#endif
}

#ifdef _WIN32

TEST(StartConsoleProgram, GivesTheArgumentsInUtf8)
{
    wchar_t program[] = L"csv2tav.exe";
    wchar_t german[] = L"p\u00fcnkte.csv";
    wchar_t russian[] = L"\u0442\u043e\u0447\u043a\u0438.csv";
    wchar_t beyondTheBasicPlane[] = L"\U0001F600";
    wchar_t empty[] = L"";
    wchar_t* argv[] = {program, german, russian, beyondTheBasicPlane, empty};
    // Five entries give four strings, since argv[0] is dropped. A character beyond the basic
    // plane, a surrogate pair in the wide string, becomes four UTF-8 bytes, and the empty argument
    // is kept.
    EXPECT_EQ(StartConsoleProgram(5, argv),
              (std::vector<std::string>{"p\xc3\xbcnkte.csv", "\xd1\x82\xd0\xbe\xd1\x87\xd0\xba\xd0\xb8.csv",
                                        "\xf0\x9f\x98\x80", ""}));
}

// NUL is a character device that isatty takes for a terminal; the progress
// line would then go to NUL for nothing. A pipe is no terminal either.
TEST(StandardErrorShowsProgress, NotOnNulNorOnAPipe)
{
    // The original handle is saved so that standard error can be restored before any EXPECT runs.
    const HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    ASSERT_TRUE(CreatePipe(&reading, &writing, nullptr, 0));
    SetStdHandle(STD_ERROR_HANDLE, nul);
    const bool onNul = StandardErrorShowsProgress();
    SetStdHandle(STD_ERROR_HANDLE, writing);
    const bool onPipe = StandardErrorShowsProgress();
    // Standard error is restored before the checks, so a failure message is not lost to NUL or the
    // pipe.
    SetStdHandle(STD_ERROR_HANDLE, saved);
    CloseHandle(nul);
    CloseHandle(reading);
    CloseHandle(writing);
    EXPECT_FALSE(onNul);
    EXPECT_FALSE(onPipe);
}

#endif

}  // namespace
}  // namespace csvtotav
