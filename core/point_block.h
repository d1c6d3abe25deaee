#pragma once

// What the point list's two readers, by lines and by fields, share: the
// refilling of their read block, and the texts of their messages.

#include <cstddef>
#include <cstdint>
#include <string>

#include "file_system.h"
#include "io_failure.h"
#include "run_failure.h"

namespace csvtotav {

// Byte 26 (Ctrl-Z) at the first byte of a line or record marks the end of
// the data.
inline constexpr char kEndOfData = 26;

// Makes the reader's block hold a byte to take, refilling it by one read when
// all of its bytes are taken. False at the end of the data, which a refill
// that reads nothing marks for good. Throws RunFailure, said of the point
// list file, with IoFailureMessage of a failed read. `Reader` has the fields
// file, blockSize, buffer, count, position, ended and bytesRead.
template <typename Reader>
bool FillIfTaken(Reader& reader)
{
    if (reader.ended) {
        return false;
    }
    if (reader.position < reader.count) {
        return true;
    }
    std::size_t got = 0;
    const IoCode code = CurrentFileSystem().Read(reader.file, reader.buffer.get(), reader.blockSize, got);
    reader.count = 0;
    reader.position = 0;
    if (code != kIoSuccess) {
        throw IoFailure(code, FailureFile::kPointList);
    }
    reader.count = got;
    reader.bytesRead += got;
    if (got == 0) {
        reader.ended = true;
        return false;
    }
    return true;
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
