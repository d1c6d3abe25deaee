#pragma once

// How a fuzz input picks the decimal separator: any of the 256 bytes, the
// bytes that mean something else to a number text or a point list line
// more often than the rest, and "." and "," most often.

#include <cstddef>
#include <cstdint>

#include "separator_sweep.h"

namespace csvtotav::fuzz {

// Takes the separator from the front of the input. A selector byte below
// 0x80 picks "." or "," by its lowest bit; from 0x80 to 0xBF one of the
// awkward bytes (test::kAwkwardSeparators); from 0xC0 the byte after it,
// whichever it is. False where the input ends before the choice does.
inline bool TakeSeparator(const std::uint8_t*& data, std::size_t& size, char& separator)
{
    if (size < 1) {
        return false;
    }
    const std::uint8_t selector = data[0];
    std::size_t taken = 1;
    if (selector < 0x80) {
        separator = (selector & 1) != 0 ? ',' : '.';
    } else if (selector < 0xC0) {
        separator = test::kAwkwardSeparators[selector % test::kAwkwardSeparators.size()];
    } else {
        if (size < 2) {
            return false;
        }
        separator = static_cast<char>(data[1]);
        taken = 2;
    }
    data += taken;
    size -= taken;
    return true;
}

}  // namespace csvtotav::fuzz
