#include "box_line.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fixed_form.h"
#include "number_text.h"
#include "number_text_rules.h"

namespace csvtotav {

namespace {

using number_text_detail::BitLength;
using number_text_detail::kDecimals;
using number_text_detail::kIntegerPowersOfTen;
using number_text_detail::RoundToSixtyFourBits;
using number_text_detail::Wide;

// 10^5: one in the units of the fifth decimal.
constexpr std::uint32_t kDecimalUnit = kIntegerPowersOfTen[kDecimals];

// Corners in fixed point, for operands below 2^30 in magnitude: each
// operand truncated to a multiple of 2^-32 (exact scaling, then truncation),
// so that a corner c (x + h as the sum of the two) lies below 2^31 and
// t' = c * 10^5 within 5e-5 of t = (x + h) * 10^5.
//
// The definition's kept digits are round_half_up(N * 10^(E-13)) for the
// 18-digit integer N of the sum (p = E + 5 rounding positions, with E <= 10
// here since |x + h| < 2^31), and they are the same as round_half_up(t)
// unless t lies near a tie: the sum's rounding to 64 bits, the scaling's,
// N's rounding to an integer and N's division by ten where E was one low
// move the value by less than 0.0057 in units of t. So where t' lies more
// than 1/64 from every half-integer, round_half_up(t') is the definition's
// result, written with five decimals.
constexpr double kFixedPointLimit = 1073741824.0;  // 2^30
constexpr double kFixedPointScale = 4294967296.0;  // 2^32

bool FitsFixedPoint(double value) { return std::fabs(value) < kFixedPointLimit; }

std::int64_t ToFixedPoint(double value) { return static_cast<std::int64_t>(value * kFixedPointScale); }

// Writes the corner c (in units of 2^-32, |c| < 2^62) and gives the end;
// nullptr, writing nothing, where it lies near a tie at the fifth decimal.
char* WriteFixedPointCorner(char* out, std::int64_t corner, char separator)
{
    const bool negative = corner < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(corner) : static_cast<std::uint64_t>(corner);
    // t' = whole + fraction / 2^32; round_half_up(t' * 10^5) keeps whole * 10^5
    // and adds the rounded fraction.
    auto whole = static_cast<std::uint32_t>(magnitude >> 32);
    const std::uint64_t scaled = (magnitude & 0xFFFFFFFFu) * kDecimalUnit;  // below 2^49
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 31;
    constexpr std::uint64_t kGuard = std::uint64_t{1} << 26;  // 1/64 of a unit of t
    if ((scaled & 0xFFFFFFFFu) - (kHalf - kGuard) <= 2 * kGuard) {
        return nullptr;
    }
    auto decimals = static_cast<std::uint32_t>((scaled + kHalf) >> 32);  // 0 ... 10^5
    if (decimals == kDecimalUnit) {
        ++whole;
        decimals = 0;
    }
    // A corner that rounds to zero has no sign.
    return WriteFixedForm(out, negative && (whole != 0 || decimals != 0), whole, decimals, separator);
}

// FormatFixed of x + y formed in extended precision.
std::size_t FormatSumUnderScope(char* out, double x, double y, char separator)
{
    ExtendedBits sum;
    if (SumOfDoubles(x, y, sum)) {
        if (sum.exponent == 0) {
            // An exact zero: no sign is written.
            return static_cast<std::size_t>(WriteFixedForm(out, false, 0, 0, separator) - out);
        }
        std::size_t length = 0;
        if (TryFormatFixedFields(out, sum, separator, length)) {
            return length;
        }
    }
    return WithProcessArithmetic(
        [&]<typename E>() { return FormatFixedUnderScope(out, E::FromDouble(x) + E::FromDouble(y), separator); });
}

}  // namespace

bool SumOfDoubles(double x, double y, ExtendedBits& sum)
{
    struct Operand {
        bool negative;
        std::uint64_t mantissa;  // value = mantissa * 2^scale
        int scale;
    };
    const auto split = [](double value) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
        const int field = static_cast<int>((bits >> 52) & 0x7FF);
        const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
        // Subnormals share the smallest normal's scale, without the hidden bit.
        return Operand{(bits >> 63) != 0, field == 0 ? fraction : fraction | (std::uint64_t{1} << 52),
                       (field == 0 ? 1 : field) - 1075};
    };
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return false;  // no run forms these; the definition decides
    }
    Operand a = split(x);
    Operand b = split(y);
    if (a.mantissa == 0) {
        a.scale = b.scale;
    }
    if (b.mantissa == 0) {
        b.scale = a.scale;
    }
    const int low = std::min(a.scale, b.scale);
    if (a.scale - low > 60 || b.scale - low > 60) {
        return false;
    }
    const Wide wa = Wide{a.mantissa} << (a.scale - low);
    const Wide wb = Wide{b.mantissa} << (b.scale - low);
    Wide total = 0;
    if (a.negative == b.negative) {
        total = wa + wb;
        sum.negative = a.negative;
    } else if (wa >= wb) {
        total = wa - wb;
        sum.negative = a.negative;
    } else {
        total = wb - wa;
        sum.negative = b.negative;
    }
    if (total == 0) {
        sum = {};
        return true;
    }
    const int bits = BitLength(total);
    int shift = 0;
    const std::uint64_t significand =
        bits <= 64 ? static_cast<std::uint64_t>(total) << (64 - bits) : RoundToSixtyFourBits(total, shift);
    const int exponent = bits <= 64 ? low + bits - 1 : low + shift + 63;
    sum.exponent = static_cast<std::uint16_t>(exponent + ExtendedBits::kExponentBias);
    sum.significand = significand;
    return true;
}

std::size_t FormatBoxLineUnderScope(char* out, double x, double y, double h, char separator)
{
    char* p = out;
    std::memcpy(p, "BOX ", 4);
    p += 4;
    // The corners x - h, y - h, x + h, y + h; x - h is x + (-h), negating a
    // double being exact.
    const double xs[4] = {x, y, x, y};
    const double hs[4] = {-h, -h, h, h};
    const char between[3] = {',', ' ', ','};
    if (FitsFixedPoint(x) && FitsFixedPoint(y) && FitsFixedPoint(h)) {
        const std::int64_t fixedX = ToFixedPoint(x);
        const std::int64_t fixedY = ToFixedPoint(y);
        const std::int64_t fixedH = ToFixedPoint(h);  // truncation is odd: -h gives -fixedH
        const std::int64_t corners[4] = {fixedX - fixedH, fixedY - fixedH, fixedX + fixedH, fixedY + fixedH};
        for (int i = 0; i < 4; ++i) {
            char* const end = WriteFixedPointCorner(p, corners[i], separator);
            p = end != nullptr ? end : p + FormatSumUnderScope(p, xs[i], hs[i], separator);
            if (i < 3) {
                *p++ = between[i];
            }
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            p += FormatSumUnderScope(p, xs[i], hs[i], separator);
            if (i < 3) {
                *p++ = between[i];
            }
        }
    }
    return static_cast<std::size_t>(p - out);
}

std::size_t FormatBoxLineInto(char* out, double x, double y, double h)
{
    ExtendedPrecisionScope precision;
    return FormatBoxLineUnderScope(out, x, y, h, DecimalSeparator());
}

std::string FormatBoxLine(double x, double y, double h)
{
    char line[kBoxLineMaxLength];
    return std::string(line, FormatBoxLineInto(line, x, y, h));
}

}  // namespace csvtotav
