#pragma once

// Writing the digits of a rounded fixed-point value. Inline, because the BOX
// line writes four such numbers a line from another unit, and a call across
// units costs more than the digits themselves (the figure is beside
// BM_FormatBoxLineUnderScope in bench/number_text_bench.cpp).

#include <bit>
#include <cstdint>
#include <cstring>

#include "number_text_rules.h"

namespace csvtotav::fixed_form_detail {

using number_text_detail::kIntegerPowersOfTen;

// "00" ... "99": two digits for one division.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The number of decimal digits of `value`, 1 for 0.
inline int DecimalDigits(std::uint64_t value)
{
    // floor(bits * log10(2)) is the count or one less; 1233 / 4096 ~ log10(2).
    // 0 counts as 1 (and 1 as itself): 10^k is even for k >= 1.
    value |= 1;
    const int bits = 64 - std::countl_zero(value);
    const int estimate = (bits * 1233) >> 12;
    return estimate + (value >= kIntegerPowersOfTen[estimate] ? 1 : 0);
}

// Writes `value` in decimal, at least one digit, and gives the end. Kept by
// hand on the BOX line's path, where std::to_chars measured slower
// (BM_FormatBoxLineUnderScope in bench/number_text_bench.cpp).
inline char* WriteDecimal(char* out, std::uint64_t value)
{
    char* const end = out + DecimalDigits(value);
    char* p = end;
    while (value >= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(p - 2, kDigitPairs + 2 * value, 2);
    } else {
        p[-1] = static_cast<char>('0' + value);
    }
    return end;
}

}  // namespace csvtotav::fixed_form_detail

namespace csvtotav {

// Writes the fixed form of a rounded value: "-" where `negative`, `whole` in
// decimal, the separator and `decimals` (below 10^5) as five digits; gives
// the end. A value that rounded to zero is written without its sign, so the
// caller passes `negative` false for it.
// Example: true, 12, 340 and "." give "-12.00340".
inline char* WriteFixedForm(char* out, bool negative, std::uint64_t whole, std::uint32_t decimals, char separator)
{
    char* p = out;
    if (negative) {
        *p++ = '-';
    }
    p = fixed_form_detail::WriteDecimal(p, whole);
    *p++ = separator;
    *p++ = static_cast<char>('0' + decimals / 10000u);
    std::memcpy(p, fixed_form_detail::kDigitPairs + 2 * (decimals / 100u % 100u), 2);
    std::memcpy(p + 2, fixed_form_detail::kDigitPairs + 2 * (decimals % 100u), 2);
    return p + 4;
}

}  // namespace csvtotav
