#pragma once

// The raw fields of an 80-bit extended value, as the processor stores them:
// the form in which the hardware type and the software model give and take
// exact values, so that each compiles on its own, without the header that
// chooses between them.

#include <cstdint>

namespace csvtotav {

struct ExtendedBits {
    // The value of a normal number is significand * 2^(exponent - kExponentBias - 63).
    static constexpr int kExponentBias = 16383;

    bool negative = false;
    std::uint16_t exponent = 0;     // biased; 0x7FFF marks infinities and NaNs
    std::uint64_t significand = 0;  // explicit integer bit at bit 63

    friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

}  // namespace csvtotav
