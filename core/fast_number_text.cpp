#include "fast_number_text.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "number_text.h"

namespace csvtotav {

namespace {

// Digits of the string FormatFixed rounds, its significant digits and its
// decimals; log10(2) ~ 19728 / 65536 is its exponent estimate.
constexpr int kFormatDigits = 18;
constexpr int kSignificantDigits = 16;
constexpr int kDecimals = 5;
constexpr int kLog2To10Numerator = 19728;
constexpr int kLog2To10Denominator = 65536;

// At most this many digits accumulate exactly in a uint64: 10^19 - 1 < 2^64.
constexpr int kExactDigits = 19;

// 10^0 ... 10^19, each below 2^64 and so exact as an extended value.
constexpr std::uint64_t kPowersOfTen[] = {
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

int FloorDiv(int numerator, int denominator)
{
    const int quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

std::size_t WriteZero(char* out, char separator)
{
    out[0] = '0';
    out[1] = separator;
    std::memset(out + 2, '0', kDecimals);
    return 2 + kDecimals;
}

// The shortcut of ParseCoordinate; false for every text it does not cover.
bool TryParseShort(std::string_view text, char separator, double& result)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t accumulator = 0;
    int digits = 0;
    int fractionDigits = 0;
    bool sawSeparator = false;
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit <= 9) {
            accumulator = accumulator * 10 + digit;
            ++digits;
            fractionDigits += sawSeparator ? 1 : 0;
        } else if (*p == separator && !sawSeparator) {
            sawSeparator = true;
        } else {
            return false;
        }
        if (digits > kExactDigits) {
            return false;
        }
    }
    if (digits == 0) {
        return false;  // "", "-", ".", "-.": the step-by-step path decides
    }
    Extended value = Extended::FromUint64(accumulator);
    if (fractionDigits != 0) {
        value = value / Extended::FromUint64(kPowersOfTen[fractionDigits]);
    }
    if (negative) {
        value = -value;
    }
    result = value.ToDouble();  // finite: below 10^19
    return true;
}

std::size_t WriteReference(char* out, Extended value)
{
    const std::string text = FormatFixed(value);
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

// The extended rounding to an integer, ties to even, of a nonnegative value
// below 2^64, as a uint64. With 2^e <= value < 2^(e+1) and 0 <= e <= 63 the
// 64-bit significand has 63 - e fraction bits, which are rounded off here
// exactly as the extended rounding does; the result is at most 2^(e+1) and
// so fits. False for values outside that range (none a run's corners give
// here: the scaled value lies near 10^17 ... 10^19).
bool RoundToIntegerTiesToEven(Extended value, std::uint64_t& integer)
{
    const ExtendedBits bits = value.Bits();
    const int e = int{bits.exponent} - 16383;
    if (bits.negative || e < 0 || e > 63) {
        return false;
    }
    const int fractionBits = 63 - e;
    if (fractionBits == 0) {
        integer = bits.significand;
        return true;
    }
    const std::uint64_t whole = bits.significand >> fractionBits;
    const std::uint64_t fraction = bits.significand & ((std::uint64_t{1} << fractionBits) - 1);
    const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
    integer = whole + ((fraction > half || (fraction == half && (whole & 1) != 0)) ? 1 : 0);
    return true;
}

// round_to_integer(round_to_extended(n / 10)), ties to even, for an integer
// n below 2^64. With n = 10q + r the exact quotient is q + r/10 < 2^61, so
// its 64-bit significand keeps at least 3 fraction bits; r/10 is a dyadic
// number only for r = 0 and r = 5, so the first rounding never makes a tie
// and never reaches the next integer (0.9 stays below 1 with 3 bits or
// more), and moves no fraction across one half. The integer rounding then
// sees exactly what r says: down below 5, up above 5, to even at 5.
std::uint64_t DivideByTenTiesToEven(std::uint64_t n)
{
    const std::uint64_t q = n / 10;
    const std::uint64_t r = n % 10;
    return q + ((r > 5 || (r == 5 && (q & 1) != 0)) ? 1 : 0);
}

// FormatFixedInto under the caller's precision scope.
std::size_t FormatFixedUnscoped(char* out, Extended value, char separator)
{
    // The fields are read once: each look at an extended value's bits costs
    // a store and reload of its 80 bits.
    ExtendedBits bits = value.Bits();
    if (bits.exponent == 0) {
        if (bits.significand == 0) {
            return WriteZero(out, separator);
        }
        return WriteReference(out, value);  // subnormal: far from the shortcut's range
    }
    const bool negative = bits.negative;
    bits.negative = false;
    const Extended magnitude = Extended::FromBits(bits);

    // Step 1: the exponent estimate and the scaling to an 18-digit integer.
    const int binaryExponent = int{bits.exponent} - 16383;
    int decimalExponent = FloorDiv(binaryExponent * kLog2To10Numerator, kLog2To10Denominator) + 1;
    const int power = kFormatDigits - decimalExponent;
    if (power < 0 || power > kExactDigits) {
        return WriteReference(out, value);
    }
    const Extended scaled = power == 0 ? magnitude : magnitude * Extended::FromUint64(kPowersOfTen[power]);

    // FormatFixed rounds the scaled value to an integer (ties to even), and
    // where that reaches 10^18 divides it by ten in extended precision and
    // rounds again. Both are done here in integers, on the scaled value's
    // fields: see RoundToIntegerTiesToEven and DivideByTenTiesToEven.
    std::uint64_t integer = 0;
    if (!RoundToIntegerTiesToEven(scaled, integer)) {
        return WriteReference(out, value);
    }
    if (integer >= kPowersOfTen[kFormatDigits]) {
        integer = DivideByTenTiesToEven(integer);
        ++decimalExponent;
    }
    if (integer >= kPowersOfTen[kFormatDigits]) {
        integer /= 10;  // only 10^19 lands here, as in FormatFixed
        ++decimalExponent;
    }

    // Step 2: the 18 digits, in two halves of nine to shorten the chain of
    // divisions.
    char digits[kFormatDigits];
    std::uint32_t high = static_cast<std::uint32_t>(integer / 1000000000u);
    std::uint32_t low = static_cast<std::uint32_t>(integer % 1000000000u);
    for (int k = 8; k >= 0; --k) {
        digits[k] = static_cast<char>('0' + high % 10);
        digits[k + 9] = static_cast<char>('0' + low % 10);
        high /= 10;
        low /= 10;
    }

    // Step 3: round half away from zero at the fifth decimal or the
    // sixteenth significant digit.
    int position = decimalExponent + kDecimals;
    if (position < 0) {
        return WriteZero(out, separator);
    }
    if (position > kSignificantDigits) {
        position = kSignificantDigits;
    }
    int length = 0;
    if (digits[position] >= '5') {
        int k = position - 1;
        while (k >= 0 && digits[k] == '9') {
            --k;
        }
        if (k < 0) {
            digits[0] = '1';
            length = 1;
            ++decimalExponent;
        } else {
            ++digits[k];
            length = k + 1;
        }
    } else {
        length = position;
        while (length > 0 && digits[length - 1] == '0') {
            --length;
        }
        if (length == 0) {
            return WriteZero(out, separator);
        }
    }

    // Step 4: the fixed form; the exponent form (E > 16) is left to
    // FormatFixed, which no value of this range but a carry to 10^16 reaches.
    if (decimalExponent > kSignificantDigits) {
        return WriteReference(out, value);
    }
    char* p = out;
    if (negative) {
        *p++ = '-';
    }
    if (decimalExponent <= 0) {
        *p++ = '0';
    } else {
        for (int k = 0; k < decimalExponent; ++k) {
            *p++ = k < length ? digits[k] : '0';
        }
    }
    *p++ = separator;
    for (int k = decimalExponent; k < decimalExponent + kDecimals; ++k) {
        *p++ = (k >= 0 && k < length) ? digits[k] : '0';
    }
    return static_cast<std::size_t>(p - out);
}

}  // namespace

double ParseCoordinate(std::string_view text)
{
    ExtendedPrecisionScope precision;
    double result = 0;
    if (TryParseShort(text, DecimalSeparator(), result)) {
        return result;
    }
    return NarrowToDouble(ParseDecimal(text));
}

std::size_t FormatFixedInto(char* out, Extended value)
{
    ExtendedPrecisionScope precision;
    return FormatFixedUnscoped(out, value, DecimalSeparator());
}

std::size_t FormatBoxLineInto(char* out, double x, double y, double h)
{
    ExtendedPrecisionScope precision;
    const char separator = DecimalSeparator();
    const Extended ex = Extended::FromDouble(x);
    const Extended ey = Extended::FromDouble(y);
    const Extended eh = Extended::FromDouble(h);
    char* p = out;
    std::memcpy(p, "BOX ", 4);
    p += 4;
    p += FormatFixedUnscoped(p, ex - eh, separator);
    *p++ = ',';
    p += FormatFixedUnscoped(p, ey - eh, separator);
    *p++ = ' ';
    p += FormatFixedUnscoped(p, ex + eh, separator);
    *p++ = ',';
    p += FormatFixedUnscoped(p, ey + eh, separator);
    return static_cast<std::size_t>(p - out);
}

}  // namespace csvtotav
