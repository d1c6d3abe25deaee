// BlockWriter's destructor: a writer destroyed without Close passes the bytes
// still in its buffer to the file and closes it, dropping any failure.

#include "block_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "file_system.h"

namespace csvtotav {
namespace {

// Each write as it reached the file, and whether the file was closed.
class RecordingFileSystem final : public FileSystem {
public:
    std::vector<std::string> writes;
    int closes = 0;
    IoCode writeResult = kIoSuccess;

    IoCode OpenForReading(const std::string&, FileHandle&) override { return kIoFileNotFound; }
    IoCode CreateForWriting(const std::string&, FileHandle, FileHandle& file) override
    {
        file.value = 7;
        return kIoSuccess;
    }
    IoCode KindOf(FileHandle, FileKind& kind) override
    {
        kind = FileKind::Disk;
        return kIoSuccess;
    }
    IoCode Read(FileHandle, char*, std::size_t, std::size_t& got) override
    {
        got = 0;
        return kIoSuccess;
    }
    IoCode Write(FileHandle, const char* data, std::size_t size) override
    {
        writes.emplace_back(data, size);
        return writeResult;
    }
    IoCode Close(FileHandle) override
    {
        ++closes;
        return kIoSuccess;
    }
};

BlockWriter OpenWriter(std::size_t blockSize)
{
    OwnedFile file;
    EXPECT_EQ(file.CreateForWriting("out", FileHandle{}), kIoSuccess);
    return BlockWriter(std::move(file), blockSize, FailureFile::kBoxScript);
}

TEST(BlockWriterTest, DestroyedWithoutCloseKeepsItsBufferedBytes)
{
    const struct {
        std::string written;
        std::vector<std::string> writes;  // as the file receives them
    } rows[] = {
        {"", {}},
        {"abc", {"abc"}},                    // all of it still in the buffer
        {"abcdefgh", {"abcdefgh"}},          // one full block, nothing left: no empty write
        {"abcdefghij", {"abcdefgh", "ij"}},  // a block, and the rest at the end
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.written);
        RecordingFileSystem files;
        const ScopedFileSystem scoped(files);
        {
            BlockWriter writer = OpenWriter(8);
            writer.Write(row.written);
        }
        EXPECT_EQ(files.writes, row.writes);
        EXPECT_EQ(files.closes, 1);
    }
}

TEST(BlockWriterTest, DestroyedAfterAFailedWriteDropsTheFailure)
{
    RecordingFileSystem files;
    const ScopedFileSystem scoped(files);
    files.writeResult = kIoDiskFull;
    {
        BlockWriter writer = OpenWriter(8);
        writer.Write("abc");
    }  // no throw
    EXPECT_EQ(files.writes, std::vector<std::string>{"abc"});
    EXPECT_EQ(files.closes, 1);
}

TEST(BlockWriterTest, AssignedOverKeepsTheEarlierWritersBytes)
{
    RecordingFileSystem files;
    const ScopedFileSystem scoped(files);
    BlockWriter writer = OpenWriter(8);
    writer.Write("abc");
    writer = BlockWriter();
    EXPECT_EQ(files.writes, std::vector<std::string>{"abc"});
    EXPECT_EQ(files.closes, 1);
}

}  // namespace
}  // namespace csvtotav
