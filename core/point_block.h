#pragma once

// What the point list's two readers, by lines and by fields, share: their
// block of the file and its refilling, their sizes, and the texts of their
// messages.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "file_system.h"
#include "io_failure.h"
#include "run_failure.h"

namespace csvtotav {

// Byte 26 (Ctrl-Z) at the first byte of a line or record marks the end of
// the data.
inline constexpr char kEndOfData = 26;

// Bytes per read of the point list file in the window's runs.
inline constexpr std::size_t kPointListBlockSize = 128;

// The longest line text a run holds (its bytes less every CR and its LF):
// 64 MiB = 67108864 bytes, some million times a line of numbers, so that an
// input that never ends a line (a device of endless bytes, a file of NULs)
// fails the run instead of taking all memory. A line of N bytes costs about
// 2N at most: the line and, where it is no number, the message quoting it.
inline constexpr std::size_t kLongestPointListLine = std::size_t{1} << 26;

// The part both readers hold: one open point list file, read through a
// buffer that is refilled by one read each time all of its bytes have been
// taken. It does not own or close the file.
struct PointBlock {
    // A `blockSize` of 0 is kPointListBlockSize.
    PointBlock(FileHandle openFile, std::size_t size)
        : file(openFile)
        , blockSize(size == 0 ? kPointListBlockSize : size)
        , buffer(new char[blockSize])
    {
    }

    FileHandle file;
    std::size_t blockSize;
    std::unique_ptr<char[]> buffer;
    std::size_t count = 0;        // valid bytes in the buffer
    std::size_t position = 0;     // next byte to take
    bool ended = false;           // the end of the data was met; final
    std::uint64_t bytesRead = 0;  // by every read so far, for progress shown to the user
};

// Makes the block hold a byte to take, refilling it by one read when all of
// its bytes are taken. False at the end of the data, which a refill that
// reads nothing marks for good. Throws RunFailure, said of the point list
// file, with IoFailureMessage of a failed read.
inline bool FillIfTaken(PointBlock& block)
{
    if (block.ended) {
        return false;
    }
    if (block.position < block.count) {
        return true;
    }
    std::size_t got = 0;
    const IoCode code = CurrentFileSystem().Read(block.file, block.buffer.get(), block.blockSize, got);
    block.count = 0;
    block.position = 0;
    if (code != kIoSuccess) {
        throw IoFailure(code, FailureFile::kPointList);
    }
    block.count = got;
    block.bytesRead += got;
    if (got == 0) {
        block.ended = true;
        return false;
    }
    return true;
}

// True when no data remains: the end of the file, or a byte 26 next, which
// ends the data for good. Takes nothing; throws as FillIfTaken does.
inline bool AtEndOfData(PointBlock& block)
{
    if (!FillIfTaken(block)) {
        return true;
    }
    if (block.buffer[block.position] == kEndOfData) {
        block.ended = true;
        return true;
    }
    return false;
}

// Makes room in `text` for `more` bytes, where its size plus `more` is at
// most `longest`. Its capacity grows to the least of longest, longest / 2,
// longest / 4, ... that holds them, allocated afresh (a string's own growth
// doubles its capacity, past `longest` where the blocks fall unevenly), so
// that a text never takes more than `longest` and its last growth copies at
// most half of that: about N for a text of N bytes, wherever it starts.
inline void MakeRoom(std::string& text, std::size_t more, std::size_t longest)
{
    const std::size_t needed = text.size() + more;
    if (needed <= text.capacity()) {
        return;
    }
    std::size_t capacity = longest;
    while (capacity / 2 >= needed) {
        capacity /= 2;
    }
    std::string grown;
    grown.reserve(capacity);
    grown.append(text);
    text.swap(grown);
}

// `value` in decimal, for a message. Example: 42 gives "42".
std::string DecimalText(std::uint64_t value);

// "Line longer than 67108864 bytes" for a longest line of 67108864 bytes.
std::string LineTooLongMessage(std::size_t longest);

}  // namespace csvtotav
