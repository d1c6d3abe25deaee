#pragma once

// The one FileSystem over memory, for the tests, the fuzz targets and the
// benchmarks alike: header-only, so that each links it with no library of
// its own. One point list file, opened by any name, whose reads deliver as
// many bytes as `chunk` says (as a pipe may deliver fewer than asked); one
// box script file, created by any name, that gathers what is written; at
// most one injected failure of a numbered read and one of a numbered write.
// It notes the first misuse of the two files: a write to the point list, a
// use of a closed file, a second open, a read after the end was seen, the
// script closed before the point list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "file_system.h"

namespace csvtotav::test {

class MemoryFileSystem final : public FileSystem {
public:
    // `times` copies of `text`. Served without being held: a line of 64 MiB
    // costs the run its memory, not the test.
    struct Piece {
        std::string text;
        std::uint64_t times = 1;
    };

    static constexpr std::intptr_t kPointListHandle = 1;
    static constexpr std::intptr_t kBoxScriptHandle = 2;

    explicit MemoryFileSystem(std::string pointList)
        : pieces_{{std::move(pointList), 1}}
    {
    }
    explicit MemoryFileSystem(std::vector<Piece> pointList)
        : pieces_(std::move(pointList))
    {
    }

    // How many bytes read number `readNumber` (from 1) delivers where `size`
    // are asked for, at most `size` (and fewer at the end of the data); none
    // set: all of them.
    std::function<std::size_t(std::size_t readNumber, std::size_t size)> chunk;
    std::size_t failingRead = 0;  // from 1; 0 for none
    IoCode readFailure = -5;      // what the POSIX layer gives for EIO
    std::size_t failingWrite = 0;
    IoCode writeFailure = kIoDiskFull;

    const std::string& BoxScript() const { return boxScript_; }
    bool AnyOpen() const { return pointListOpen_ || boxScriptOpen_; }
    std::size_t Reads() const { return reads_; }
    // What the first misuse was; empty where there was none.
    const std::string& Misuse() const { return misuse_; }

    // Makes the point list a file not yet opened or read, for a benchmark
    // that reads it over and over.
    void Rewind()
    {
        piece_ = 0;
        offset_ = 0;
        usedTimes_ = 0;
        readEnd_ = false;
        pointListOpen_ = pointListOpened_ = false;
    }

    IoCode OpenForReading(const std::string&, FileHandle& file) override
    {
        Expect(!pointListOpened_, "the point list opened twice");
        pointListOpen_ = pointListOpened_ = true;
        file.value = kPointListHandle;
        return kIoSuccess;
    }

    IoCode CreateForWriting(const std::string&, FileHandle beingRead, FileHandle& file) override
    {
        Expect(beingRead.value == kPointListHandle && pointListOpen_, "the script created beside no open point list");
        Expect(!boxScriptCreated_, "the script created twice");
        boxScriptOpen_ = boxScriptCreated_ = true;
        boxScript_.clear();
        file.value = kBoxScriptHandle;
        return kIoSuccess;
    }

    IoCode KindOf(FileHandle file, FileKind& kind) override
    {
        Expect(file.value == kBoxScriptHandle && boxScriptOpen_, "the kind asked of a file other than the open script");
        kind = FileKind::Disk;
        return kIoSuccess;
    }

    IoCode Read(FileHandle file, char* buffer, std::size_t size, std::size_t& got) override
    {
        Expect(file.value == kPointListHandle && pointListOpen_, "a read of a file other than the open point list");
        Expect(!readEnd_, "a read after the end was seen");
        got = 0;
        if (++reads_ == failingRead) {
            return readFailure;
        }
        const std::size_t wanted = chunk ? chunk(reads_, size) : size;
        while (got < wanted && piece_ < pieces_.size()) {
            const Piece& piece = pieces_[piece_];
            if (usedTimes_ == piece.times || piece.text.empty()) {
                ++piece_;
                usedTimes_ = 0;
                offset_ = 0;
            } else if (piece.text.size() == 1) {
                const auto take =
                    static_cast<std::size_t>(std::min<std::uint64_t>(wanted - got, piece.times - usedTimes_));
                std::memset(buffer + got, piece.text[0], take);
                got += take;
                usedTimes_ += take;
            } else {
                const std::size_t take = std::min(wanted - got, piece.text.size() - offset_);
                std::memcpy(buffer + got, piece.text.data() + offset_, take);
                got += take;
                offset_ += take;
                if (offset_ == piece.text.size()) {
                    offset_ = 0;
                    ++usedTimes_;
                }
            }
        }
        readEnd_ = got == 0;
        return kIoSuccess;
    }

    IoCode Write(FileHandle file, const char* data, std::size_t size) override
    {
        Expect(file.value == kBoxScriptHandle && boxScriptOpen_, "a write to a file other than the open script");
        Expect(size > 0, "a write of no bytes");
        if (++writes_ == failingWrite) {
            return writeFailure;
        }
        boxScript_.append(data, size);
        return kIoSuccess;
    }

    IoCode Close(FileHandle file) override
    {
        if (file.value == kPointListHandle) {
            Expect(pointListOpen_, "the point list closed twice");
            pointListOpen_ = false;
        } else {
            Expect(file.value == kBoxScriptHandle && boxScriptOpen_, "a close of a file not open");
            Expect(!pointListOpen_, "the script closed before the point list");
            boxScriptOpen_ = false;
        }
        return kIoSuccess;
    }

private:
    void Expect(bool condition, const char* misuse)
    {
        if (!condition && misuse_.empty()) {
            misuse_ = misuse;
        }
    }

    std::vector<Piece> pieces_;
    std::size_t piece_ = 0;        // the piece the next read starts in
    std::uint64_t usedTimes_ = 0;  // its copies read whole
    std::size_t offset_ = 0;       // into the copy being read
    std::size_t reads_ = 0;
    std::size_t writes_ = 0;
    bool readEnd_ = false;
    bool pointListOpen_ = false;
    bool pointListOpened_ = false;
    bool boxScriptOpen_ = false;
    bool boxScriptCreated_ = false;
    std::string boxScript_;
    std::string misuse_;
};

}  // namespace csvtotav::test
