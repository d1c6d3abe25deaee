#pragma once

// The block size a reader's fuzz input asks for with its first byte.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "point_block.h"

namespace csvtotav::fuzz {

// Besides the window's 128: the smallest blocks, and sizes on either side of
// 128 and of its multiples, where a CR LF, a 26, a doubled quote or the
// byte-order mark straddles two blocks.
inline constexpr std::size_t kOtherBlockSizes[] = {1, 2, 3, 5, 7, 16, 127, 129, 255, 256, 1000};

// Half of the selectors give the window's block size, the rest the others.
inline std::size_t BlockSizeOf(std::uint8_t selector)
{
    if (selector < 128) {
        return kPointListBlockSize;
    }
    return kOtherBlockSizes[selector % std::size(kOtherBlockSizes)];
}

}  // namespace csvtotav::fuzz
