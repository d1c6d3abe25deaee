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

// FormatFixedInto under the caller's precision scope.
std::size_t FormatFixedUnscoped(char* out, Extended value, char separator)
{
    if (value.IsZero()) {
        return WriteZero(out, separator);
    }
    const bool negative = value.IsNegative();
    const Extended magnitude = value.Abs();

    // Step 1: the exponent estimate and the scaling to an 18-digit integer.
    int decimalExponent = FloorDiv(magnitude.BinaryExponent() * kLog2To10Numerator, kLog2To10Denominator) + 1;
    const int power = kFormatDigits - decimalExponent;
    if (power < 0 || power > kExactDigits) {
        const std::string text = FormatFixed(value);
        std::memcpy(out, text.data(), text.size());
        return text.size();
    }
    Extended scaled = power == 0 ? magnitude : magnitude * Extended::FromUint64(kPowersOfTen[power]);
    scaled = scaled.RoundToInteger();
    if (scaled >= Extended::FromUint64(kPowersOfTen[kFormatDigits])) {
        scaled = scaled / Extended::FromUint64(10);
        ++decimalExponent;
    }
    std::uint64_t integer = scaled.RoundToInteger().ToUint64();
    if (integer >= kPowersOfTen[kFormatDigits]) {
        integer /= 10;  // only 10^19 lands here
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
        const std::string text = FormatFixed(value);
        std::memcpy(out, text.data(), text.size());
        return text.size();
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
