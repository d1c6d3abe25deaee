// The platform file layer's file beside another: created under a new hidden
// name in the same folder, moved over its name in one step, or removed.

#include "file_system.h"

#include <gtest/gtest.h>

#include <string>

#include "test_files.h"

namespace csvtotav {
namespace {

using test::Exists;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Writes `bytes` to a new file beside `name` and gives its name.
std::string WrittenBeside(const std::string& name, const std::string& bytes)
{
    FileSystem& files = PlatformFileSystem();
    std::string beside;
    FileHandle file;
    EXPECT_EQ(files.CreateBeside(name, beside, file), kIoSuccess);
    EXPECT_EQ(files.Write(file, bytes.data(), bytes.size()), kIoSuccess);
    EXPECT_EQ(files.Close(file), kIoSuccess);
    return beside;
}

// Hidden in the same folder, as far as the last separator given, with six
// letters or digits that the seed chooses.
TEST(HiddenNameBesideTest, SameFolderHiddenSixCharacters)
{
    const struct {
        const char* name;
        const char* separators;
        const char* start;
    } rows[] = {
        {"out/p.svg", "/", "out/.p.svg."},      {"p.svg", "/", ".p.svg."},        {"a/b\\c.svg", "/", "a/.b\\c.svg."},
        {"a/b\\c.svg", "/\\:", "a/b\\.c.svg."}, {"C:p.svg", "/\\:", "C:.p.svg."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = HiddenNameBeside(row.name, row.separators, 1);
        ASSERT_EQ(std::string(row.start).size() + 6, name.size());
        EXPECT_EQ(row.start, name.substr(0, name.size() - 6));
        EXPECT_EQ(
            std::string::npos,
            name.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", name.size() - 6));
    }
    EXPECT_EQ(HiddenNameBeside("p.svg", "/", 7), HiddenNameBeside("p.svg", "/", 7));
    EXPECT_NE(HiddenNameBeside("p.svg", "/", 7), HiddenNameBeside("p.svg", "/", 8));
}

TEST(PlatformFileSystemTest, AFileBesideIsMovedIntoPlaceWhole)
{
    const TempDir dir;
    const std::string name = dir.File("keep.svg");
    WriteBytes(name, "earlier");
    const std::string beside = WrittenBeside(name, "new picture");
    EXPECT_EQ(beside.rfind(dir.File(".keep.svg."), 0), 0u) << beside;  // hidden, in the same folder
    EXPECT_EQ(ReadBytes(name), "earlier");                             // untouched until moved
    EXPECT_EQ(PlatformFileSystem().Replace(beside, name), kIoSuccess);
    EXPECT_EQ(ReadBytes(name), "new picture");
    EXPECT_FALSE(Exists(beside));

    // A name no file has yet; and two files beside one name differ.
    const std::string fresh = dir.File("fresh.svg");
    const std::string first = WrittenBeside(fresh, "a");
    const std::string second = WrittenBeside(fresh, "b");
    EXPECT_NE(first, second);
    EXPECT_EQ(PlatformFileSystem().Remove(first), kIoSuccess);
    EXPECT_EQ(PlatformFileSystem().Replace(second, fresh), kIoSuccess);
    EXPECT_FALSE(Exists(first));
    EXPECT_EQ(ReadBytes(fresh), "b");
}

TEST(PlatformFileSystemTest, NoFileBesideWhatAMoveWouldNotReplace)
{
    const TempDir dir;
    std::string beside;
    FileHandle file;
    FileSystem& files = PlatformFileSystem();
    // A folder, a device and standard output are written in place (50); a
    // missing folder fails as creating there would (3).
    EXPECT_EQ(files.CreateBeside(dir.path(), beside, file), kIoNotSupported);
    EXPECT_EQ(files.CreateBeside(test::NullDeviceName(), beside, file), kIoNotSupported);
    EXPECT_EQ(files.CreateBeside(StandardOutputName(), beside, file), kIoNotSupported);
    EXPECT_EQ(files.CreateBeside(dir.File("missing/p.svg"), beside, file), kIoPathNotFound);
    EXPECT_EQ(beside, "");
}

}  // namespace
}  // namespace csvtotav
