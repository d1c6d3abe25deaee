#pragma once

// A FileSystem over memory for the fuzz targets: one point list file whose
// reads deliver the bytes in blocks of varied sizes (as a pipe may), one box
// script file that gathers what is written, and at most one injected failure
// of a numbered read or write. It checks the core's use of the two files as
// it goes: no write to the point list, no use of a closed file, no second
// open.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "file_system.h"
#include "fuzz_check.h"

namespace csvtotav::fuzz {

inline constexpr const char* kPointListName = "points.csv";
inline constexpr const char* kBoxScriptName = "boxes.scr";

// How many bytes read number `readNumber` (1-based) delivers when `request`
// are asked for: the whole request half of the time, else 1 to request.
// A pure function of its arguments, so an oracle can replay the reads.
inline std::size_t ChunkSize(std::uint64_t seed, std::size_t readNumber, std::size_t request)
{
    std::uint64_t z = seed * 0x9E3779B97F4A7C15u + readNumber;  // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    if (request == 0 || (z & 1) == 0) {
        return request;
    }
    return 1 + static_cast<std::size_t>((z >> 1) % request);
}

class MemoryFileSystem final : public FileSystem {
public:
    MemoryFileSystem(std::string_view pointList, std::uint64_t chunkSeed)
        : pointList_(pointList)
        , seed_(chunkSeed)
    {
    }

    std::size_t failingRead = 0;  // 1-based number of the read that fails; 0 for none
    IoCode readFailure = -5;      // what the POSIX layer gives for EIO
    std::size_t failingWrite = 0;
    IoCode writeFailure = kIoDiskFull;

    const std::string& BoxScript() const { return boxScript_; }
    bool AnyOpen() const { return pointListOpen_ || boxScriptOpen_; }
    std::size_t Reads() const { return reads_; }

    IoCode OpenForReading(const std::string& name, FileHandle& file) override
    {
        if (name != kPointListName) {
            return kIoFileNotFound;
        }
        FUZZ_CHECK(!pointListOpen_ && !pointListOpened_);
        pointListOpen_ = pointListOpened_ = true;
        file.value = kPointListHandle;
        return kIoSuccess;
    }

    IoCode CreateForWriting(const std::string& name, FileHandle beingRead, FileHandle& file) override
    {
        FUZZ_CHECK(name == kBoxScriptName);
        FUZZ_CHECK(beingRead.value == kPointListHandle && pointListOpen_);
        FUZZ_CHECK(!boxScriptOpen_ && !boxScriptCreated_);
        boxScriptOpen_ = boxScriptCreated_ = true;
        boxScript_.clear();
        file.value = kBoxScriptHandle;
        return kIoSuccess;
    }

    IoCode KindOf(FileHandle file, FileKind& kind) override
    {
        FUZZ_CHECK(file.value == kBoxScriptHandle && boxScriptOpen_);
        kind = FileKind::Disk;
        return kIoSuccess;
    }

    IoCode Read(FileHandle file, char* buffer, std::size_t size, std::size_t& got) override
    {
        FUZZ_CHECK(file.value == kPointListHandle && pointListOpen_);
        FUZZ_CHECK(!readEnd_);  // nothing is read after the end was seen
        ++reads_;
        got = 0;
        if (reads_ == failingRead) {
            return readFailure;
        }
        const std::size_t left = pointList_.size() - offset_;
        got = std::min(left, ChunkSize(seed_, reads_, size));
        pointList_.copy(buffer, got, offset_);
        offset_ += got;
        readEnd_ = got == 0;
        return kIoSuccess;
    }

    IoCode Write(FileHandle file, const char* data, std::size_t size) override
    {
        FUZZ_CHECK(file.value == kBoxScriptHandle && boxScriptOpen_);  // never the point list
        FUZZ_CHECK(size > 0);
        ++writes_;
        if (writes_ == failingWrite) {
            return writeFailure;
        }
        boxScript_.append(data, size);
        return kIoSuccess;
    }

    IoCode Close(FileHandle file) override
    {
        if (file.value == kPointListHandle) {
            FUZZ_CHECK(pointListOpen_);
            pointListOpen_ = false;
        } else {
            FUZZ_CHECK(file.value == kBoxScriptHandle && boxScriptOpen_);
            FUZZ_CHECK(!pointListOpen_);  // the point list file is closed first
            boxScriptOpen_ = false;
        }
        return kIoSuccess;
    }

private:
    static constexpr std::intptr_t kPointListHandle = 3;
    static constexpr std::intptr_t kBoxScriptHandle = 4;

    std::string_view pointList_;
    std::uint64_t seed_;
    std::size_t offset_ = 0;
    std::size_t reads_ = 0;
    std::size_t writes_ = 0;
    bool readEnd_ = false;
    bool pointListOpen_ = false;
    bool pointListOpened_ = false;
    bool boxScriptOpen_ = false;
    bool boxScriptCreated_ = false;
    std::string boxScript_;
};

}  // namespace csvtotav::fuzz
