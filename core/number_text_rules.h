#pragma once

// The rules of FormatFixed that the step-by-step definition
// (number_text_impl.h) and its shortcuts (fixed_text.cpp, box_line.cpp) both
// follow, each written once: the 18-digit string, the decimal exponent
// estimate, the rounding position, and the integer rounding to nearest, ties
// to even, by which the shortcuts redo the extended format's roundings. Also
// the exact powers of ten that every shortcut, coordinate_scan.cpp's too,
// computes with.

#include <algorithm>
#include <bit>
#include <cstdint>

// The shortcuts form exact products and sums in 128 bits.
#if !defined(__SIZEOF_INT128__)
#error "unsigned __int128 is needed: GCC and Clang for x86-64 and mingw-w64 for x86-64 all have it"
#endif

namespace csvtotav::number_text_detail {

// Digits of the string that FormatFixed rounds; 10^18 < 2^64.
constexpr int kFormatDigits = 18;
constexpr int kSignificantDigits = 16;
constexpr int kDecimals = 5;

// At most this many digits make an integer that a uint64, and so an extended
// significand, holds exactly: 10^19 - 1 < 2^64.
constexpr int kExactDigits = 19;

// 10^0 ... 10^19, each below 2^64 and so exact as an extended value.
inline constexpr std::uint64_t kIntegerPowersOfTen[kExactDigits + 1] = {
    1u,
    10u,
    100u,
    1000u,
    10000u,
    100000u,
    1000000u,
    10000000u,
    100000000u,
    1000000000u,
    10000000000u,
    100000000000u,
    1000000000000u,
    10000000000000u,
    100000000000000u,
    1000000000000000u,
    10000000000000000u,
    100000000000000000u,
    1000000000000000000u,
    10000000000000000000u,
};
static_assert([] {
    for (int k = 1; k <= kExactDigits; ++k) {
        if (kIntegerPowersOfTen[k] / 10 != kIntegerPowersOfTen[k - 1] || kIntegerPowersOfTen[k] % 10 != 0) {
            return false;
        }
    }
    return kIntegerPowersOfTen[0] == 1;
}());

// log10(2) ~ 19728 / 2^16, the estimate FormatFixed starts from.
constexpr int kLog2To10Numerator = 19728;
constexpr int kLog2To10Shift = 16;

// E = floor(e2 * 19728 / 65536) + 1 for a value with 2^e2 <= |value| <
// 2^(e2+1), so that the value is about 0.d0d1... * 10^E. The shift of a
// negative product is floor division (C++20); |e2| < 16446 keeps the
// product below 2^31.
constexpr int EstimateDecimalExponent(int binaryExponent)
{
    return ((binaryExponent * kLog2To10Numerator) >> kLog2To10Shift) + 1;
}
static_assert(EstimateDecimalExponent(3) == 1 && EstimateDecimalExponent(4) == 2);     // 8 and 16
static_assert(EstimateDecimalExponent(-3) == 0 && EstimateDecimalExponent(-4) == -1);  // 1/8 and 1/16

// The digit d[p] that decides the rounding: p = min(E + 5, 16), the fifth
// decimal or the sixteenth significant digit, whichever comes first. A
// negative p means the value rounds to zero.
constexpr int RoundingPosition(int decimalExponent)
{
    return std::min(decimalExponent + kDecimals, kSignificantDigits);
}

// Ties to even: whether the integer `kept`, the part of a number above a
// dropped part `dropped`, goes up by one, `half` being one half in the
// dropped part's units.
template <typename Integer>
constexpr bool RoundsUpTiesToEven(std::uint64_t kept, Integer dropped, Integer half)
{
    return dropped > half || (dropped == half && (kept & 1) != 0);
}

// value / 2^bits rounded to an integer, ties to even; 1 <= bits <= 63.
constexpr std::uint64_t ShiftRightTiesToEven(std::uint64_t value, int bits)
{
    const std::uint64_t kept = value >> bits;
    const std::uint64_t dropped = value & ((std::uint64_t{1} << bits) - 1);
    return kept + (RoundsUpTiesToEven(kept, dropped, std::uint64_t{1} << (bits - 1)) ? 1 : 0);
}

// round_to_integer(round_to_extended(n / 10)), ties to even, for an integer
// n below 2^64. With n = 10q + r the exact quotient is q + r/10 < 2^61, so
// its 64-bit significand keeps at least 3 fraction bits; r/10 is a dyadic
// number only for r = 0 and r = 5, so the first rounding never makes a tie
// and never reaches the next integer (0.9 stays below 1 with 3 bits or
// more), and moves no fraction across one half. The integer rounding then
// sees exactly what r says: down below 5, up above 5, to even at 5.
constexpr std::uint64_t DivideByTenTiesToEven(std::uint64_t n)
{
    const std::uint64_t q = n / 10;
    return q + (RoundsUpTiesToEven(q, n % 10, std::uint64_t{5}) ? 1 : 0);
}

using Wide = unsigned __int128;

constexpr int BitLength(Wide value)
{
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

// Rounds a wide integer to its 64 leading bits, ties to even, as the
// extended format rounds every result: value ~ significand * 2^shift, with
// the significand's bit 63 set. Precondition: value has 64 bits or more.
constexpr std::uint64_t RoundToSixtyFourBits(Wide value, int& shift)
{
    shift = BitLength(value) - 64;
    if (shift == 0) {
        return static_cast<std::uint64_t>(value);
    }
    std::uint64_t significand = static_cast<std::uint64_t>(value >> shift);
    const Wide dropped = value & ((Wide{1} << shift) - 1);
    if (RoundsUpTiesToEven(significand, dropped, Wide{1} << (shift - 1))) {
        if (++significand == 0) {  // carried out of 64 bits: 2^64 is 2^63 * 2
            significand = std::uint64_t{1} << 63;
            ++shift;
        }
    }
    return significand;
}

}  // namespace csvtotav::number_text_detail
