#include "fast_number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "number_text.h"
#include "number_text_impl.h"
#include "number_text_rules.h"

namespace csvtotav {

namespace {

// FormatFixed's rules are the step-by-step path's own.
using number_text_detail::BitLength;
using number_text_detail::DivideByTenTiesToEven;
using number_text_detail::EstimateDecimalExponent;
using number_text_detail::kDecimals;
using number_text_detail::kFormatDigits;
using number_text_detail::kSignificantDigits;
using number_text_detail::RoundingPosition;
using number_text_detail::RoundToSixtyFourBits;
using number_text_detail::ShiftRightTiesToEven;
using number_text_detail::Wide;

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

std::size_t WriteZero(char* out, char separator)
{
    out[0] = '0';
    out[1] = separator;
    std::memset(out + 2, '0', kDecimals);
    return 2 + kDecimals;
}

// NarrowToDouble(ParseDecimal(...)) of a plain text whose digits form the
// integer `accumulator` (exact: at most 19 digits), `fractionDigits` of them
// behind the separator.
double ValueOfDigits(std::uint64_t accumulator, int fractionDigits, bool negative)
{
    // The divisors as extended values, converted once.
    static const auto divisors = [] {
        std::array<Extended, kExactDigits + 1> table;
        for (int k = 0; k <= kExactDigits; ++k) {
            table[k] = Extended::FromUint64(kPowersOfTen[k]);
        }
        return table;
    }();
    Extended value = Extended::FromUint64(accumulator);
    if (fractionDigits != 0) {
        value = value / divisors[fractionDigits];
    }
    if (negative) {
        value = -value;
    }
    return value.ToDouble();  // finite: below 10^19
}

std::size_t WriteReference(char* out, Extended value, char separator)
{
    const std::string text = StepByStepNumberText::FormatFixed(value, separator);
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

// "00" ... "99": two digits for one division.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// n / 10^k for k in 0 ... 18, each case a division by a constant, which
// compiles to a multiplication.
std::uint64_t DivideByPowerOfTen(std::uint64_t n, int k)
{
    switch (k) {
#define CSVTOTAV_CASE(K) \
    case K: return n / kPowersOfTen[K];
        CSVTOTAV_CASE(0) CSVTOTAV_CASE(1) CSVTOTAV_CASE(2) CSVTOTAV_CASE(3) CSVTOTAV_CASE(4)
        CSVTOTAV_CASE(5) CSVTOTAV_CASE(6) CSVTOTAV_CASE(7) CSVTOTAV_CASE(8) CSVTOTAV_CASE(9)
        CSVTOTAV_CASE(10) CSVTOTAV_CASE(11) CSVTOTAV_CASE(12) CSVTOTAV_CASE(13) CSVTOTAV_CASE(14)
        CSVTOTAV_CASE(15) CSVTOTAV_CASE(16) CSVTOTAV_CASE(17) CSVTOTAV_CASE(18)
#undef CSVTOTAV_CASE
    default:
        return n / kPowersOfTen[k];
    }
}

// The number of decimal digits of `value`, 1 for 0.
int DecimalDigits(std::uint64_t value)
{
    // floor(bits * log10(2)) is the count or one less; 1233 / 4096 ~ log10(2).
    // 0 counts as 1 (and 1 as itself): 10^k is even for k >= 1.
    value |= 1;
    const int bits = 64 - std::countl_zero(value);
    const int estimate = (bits * 1233) >> 12;
    return estimate + (value >= kPowersOfTen[estimate] ? 1 : 0);
}

// Eight bytes of text as one integer, the first byte lowest (the machine's
// own order on x86).
std::uint64_t LoadEight(const char* p)
{
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, p, 8);
    return chunk;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// How many of the eight bytes of `chunk`, from the first, are ASCII digits.
// A byte is one when its high nibble is 3 both as it is and plus 6; a carry
// out of a byte (only from 0xFA and above, never a digit) can only disturb
// the bytes after the first non-digit.
int LeadingDigits(std::uint64_t chunk)
{
    const std::uint64_t high = 0xF0 * kEveryByte;
    const std::uint64_t nonDigits = ((chunk & high) ^ (0x30 * kEveryByte)) |
                                    (((chunk + 0x06 * kEveryByte) & high) ^ (0x30 * kEveryByte));
    return nonDigits == 0 ? 8 : std::countr_zero(nonDigits) / 8;
}

// The value of the first `count` (1 ... 8) digits of `chunk`.
std::uint64_t ValueOfLeadingDigits(std::uint64_t chunk, int count)
{
    // The digits' values moved to the top bytes, zeros before them: eight
    // digits with leading zeros, combined pairwise, then in fours, then all.
    std::uint64_t value = (chunk - 0x30 * kEveryByte) << (8 * (8 - count));
    value = value * 10 + (value >> 8);
    const std::uint64_t pairs = 0x000000FF000000FFu;
    value = ((value & pairs) * (100 + (std::uint64_t{1000000} << 32)) +
             ((value >> 16) & pairs) * (1 + (std::uint64_t{10000} << 32))) >>
            32;
    return value;
}

// Writes `value` in decimal, at least one digit, and gives the end. Kept by
// hand on the BOX line's path: std::to_chars in its place made a line about
// 5 ns (8%) slower in number_text_bench (BM_FormatBoxLineUnderScope).
char* WriteDecimal(char* out, std::uint64_t value)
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

// Steps 2 to 4 of FormatFixed from the scaled integer N, the 18-digit
// string d0 ... d17 with N = d0d1...d17 and the value 0.d0d1... * 10^E.
// Instead of a string, the steps work on the number the kept digits form:
// with p the rounding position, kept = d0...d(p-1) = N / 10^(18-p), and the
// value after rounding is kept * 10^(E-p). A carry out of d0 (kept = 10^p)
// is "1" with E + 1, the same value; dropping trailing zeros changes no
// fixed form. False where the exponent form is needed (E > 16 after
// rounding).
bool WriteFixedDigits(char* out, bool negative, std::uint64_t integer, int decimalExponent, char separator,
                      std::size_t& length)
{
    if (integer >= kPowersOfTen[kFormatDigits]) {
        integer = DivideByTenTiesToEven(integer);
        ++decimalExponent;
    }
    if (integer >= kPowersOfTen[kFormatDigits]) {
        integer /= 10;  // only 10^19 lands here, as in FormatFixed
        ++decimalExponent;
    }
    if (decimalExponent > kSignificantDigits) {
        return false;
    }

    // Round half away from zero at the fifth decimal or the sixteenth
    // significant digit: d[p] decides.
    const int position = RoundingPosition(decimalExponent);
    if (position < 0) {
        length = WriteZero(out, separator);
        return true;
    }
    const std::uint64_t head = DivideByPowerOfTen(integer, kFormatDigits - 1 - position);  // d0 ... d(p)
    std::uint64_t kept = head / 10;
    if (head % 10 >= 5) {
        ++kept;
        if (kept == kPowersOfTen[position] && decimalExponent == kSignificantDigits) {
            return false;  // carried to 10^16: the exponent form
        }
    } else if (kept == 0) {
        length = WriteZero(out, separator);
        return true;
    }

    // The fixed form: kept * 10^(E-p), where p - E = min(5, 16 - E) is the
    // number of kept digits behind the separator.
    const int fractionDigits = position - decimalExponent;
    const std::uint64_t unit = kPowersOfTen[fractionDigits];
    const std::uint64_t whole = kept / unit;
    const std::uint64_t fraction = (kept % unit) * kPowersOfTen[kDecimals - fractionDigits];
    char* p = out;
    if (negative) {
        *p++ = '-';
    }
    p = WriteDecimal(p, whole);
    *p++ = separator;
    const std::uint32_t decimals = static_cast<std::uint32_t>(fraction);  // below 10^5
    *p++ = static_cast<char>('0' + decimals / 10000u);
    std::memcpy(p, kDigitPairs + 2 * (decimals / 100u % 100u), 2);
    std::memcpy(p + 2, kDigitPairs + 2 * (decimals % 100u), 2);
    p += 4;
    length = static_cast<std::size_t>(p - out);
    return true;
}

// FormatFixed of a normal nonzero value's fields, all in integers; false
// outside the shortcut's range.
bool TryWriteFixed(char* out, const ExtendedBits& value, char separator, std::size_t& length)
{
    std::uint64_t integer = 0;
    int decimalExponent = 0;
    return ScaleToEighteenDigits(value, integer, decimalExponent) &&
           WriteFixedDigits(out, value.negative, integer, decimalExponent, separator, length);
}

// FormatFixedInto under the caller's precision scope.
std::size_t FormatFixedUnderScope(char* out, Extended value, char separator)
{
    // The fields are read once: each look at an extended value's bits costs
    // a store and reload of its 80 bits.
    const ExtendedBits bits = value.Bits();
    if (bits.exponent == 0) {
        if (bits.significand == 0) {
            return WriteZero(out, separator);
        }
        return WriteReference(out, value, separator);  // subnormal: far from the shortcut's range
    }
    std::size_t length = 0;
    if (TryWriteFixed(out, bits, separator, length)) {
        return length;
    }
    return WriteReference(out, value, separator);
}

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
    const std::uint64_t scaled = (magnitude & 0xFFFFFFFFu) * kPowersOfTen[kDecimals];  // below 2^49
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 31;
    constexpr std::uint64_t kGuard = std::uint64_t{1} << 26;  // 1/64 of a unit of t
    if ((scaled & 0xFFFFFFFFu) - (kHalf - kGuard) <= 2 * kGuard) {
        return nullptr;
    }
    auto decimals = static_cast<std::uint32_t>((scaled + kHalf) >> 32);  // 0 ... 10^5
    if (decimals == kPowersOfTen[kDecimals]) {
        ++whole;
        decimals = 0;
    }
    if (whole == 0 && decimals == 0) {
        return out + WriteZero(out, separator);
    }
    char* p = out;
    if (negative) {
        *p++ = '-';
    }
    p = WriteDecimal(p, whole);
    *p++ = separator;
    *p++ = static_cast<char>('0' + decimals / 10000u);
    decimals %= 10000u;
    std::memcpy(p, kDigitPairs + 2 * (decimals / 100u), 2);
    std::memcpy(p + 2, kDigitPairs + 2 * (decimals % 100u), 2);
    return p + 4;
}

// FormatFixed of x + y formed in extended precision.
std::size_t FormatSumUnderScope(char* out, double x, double y, char separator)
{
    ExtendedBits sum;
    if (SumOfDoubles(x, y, sum)) {
        if (sum.exponent == 0) {
            return WriteZero(out, separator);  // an exact zero: no sign is written
        }
        std::size_t length = 0;
        if (TryWriteFixed(out, sum, separator, length)) {
            return length;
        }
    }
    return FormatFixedUnderScope(out, Extended::FromDouble(x) + Extended::FromDouble(y), separator);
}

}  // namespace

bool ScaleToEighteenDigits(const ExtendedBits& value, std::uint64_t& integer, int& decimalExponent)
{
    const std::uint64_t significand = value.significand;
    const int exponent = int{value.exponent} - ExtendedBits::kExponentBias;
    decimalExponent = EstimateDecimalExponent(exponent);
    const int power = kFormatDigits - decimalExponent;
    if (power < 0 || power > kExactDigits) {
        return false;
    }
    // significand * 10^power is exact in 128 bits; its rounding to 64 bits
    // is the extended product. value = rounded * 2^(shift + exponent - 63).
    int shift = 0;
    const std::uint64_t rounded = RoundToSixtyFourBits(Wide{significand} * kPowersOfTen[power], shift);
    const int lowBit = shift + exponent - 63;
    if (lowBit > 0 || lowBit < -63) {
        return false;  // 2^64 or more, or below 1: never a scaled value of this range
    }
    integer = lowBit == 0 ? rounded : ShiftRightTiesToEven(rounded, -lowBit);
    return true;
}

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

namespace {

// ScanCoordinate where a sign, eight bytes, the separator and eight more
// lie within the text: the whole part and the fraction are each read eight
// bytes at once. False, reading nothing, where either has eight digits or
// more (the byte by byte loop then reads the text).
bool ScanEightAtOnce(const char* begin, char separator, std::size_t& length, double& value)
{
    const char* p = begin;
    const bool negative = *p == '-';
    p += (*p == '+' || *p == '-') ? 1 : 0;
    const std::uint64_t wholeChunk = LoadEight(p);
    const int wholeDigits = LeadingDigits(wholeChunk);
    if (wholeDigits == 8) {
        return false;
    }
    std::uint64_t accumulator = wholeDigits == 0 ? 0 : ValueOfLeadingDigits(wholeChunk, wholeDigits);
    p += wholeDigits;
    int fractionDigits = 0;
    if (*p == separator) {
        ++p;
        const std::uint64_t fractionChunk = LoadEight(p);
        fractionDigits = LeadingDigits(fractionChunk);
        if (fractionDigits == 8) {
            return false;
        }
        if (fractionDigits != 0) {
            accumulator = accumulator * kPowersOfTen[fractionDigits] +
                          ValueOfLeadingDigits(fractionChunk, fractionDigits);
        }
        p += fractionDigits;
    }
    if (wholeDigits + fractionDigits == 0) {
        length = 0;
        return true;
    }
    value = ValueOfDigits(accumulator, fractionDigits, negative);
    length = static_cast<std::size_t>(p - begin);
    return true;
}

}  // namespace

std::size_t ScanCoordinate(std::string_view text, char separator, double& value)
{
    if (!IsPlainSeparator(separator)) {
        return 0;
    }
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // Sign, eight bytes, separator, eight bytes.
    if (std::size_t length = 0; text.size() >= 18 && ScanEightAtOnce(begin, separator, length, value)) {
        return length;
    }
    const char* p = begin;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t accumulator = 0;
    int digits = 0;
    const char* separatorAt = nullptr;
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit <= 9) {
            if (++digits > kExactDigits) {
                return 0;
            }
            accumulator = accumulator * 10 + digit;
        } else if (*p == separator && separatorAt == nullptr) {
            separatorAt = p;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return 0;  // "", "-", ".", "-.": the step-by-step path decides
    }
    const int fractionDigits = separatorAt != nullptr ? static_cast<int>(p - separatorAt - 1) : 0;
    value = ValueOfDigits(accumulator, fractionDigits, negative);
    return static_cast<std::size_t>(p - begin);
}

double ParseCoordinate(std::string_view text) { return ParseCoordinate(text, DecimalSeparator()); }

double ParseCoordinate(std::string_view text, char separator)
{
    ExtendedPrecisionScope precision;
    double result = 0;
    if (!text.empty() && ScanCoordinate(text, separator, result) == text.size()) {
        return result;
    }
    return NarrowToDouble(StepByStepNumberText::ParseDecimal(text, separator));
}

std::size_t FormatFixedInto(char* out, Extended value)
{
    ExtendedPrecisionScope precision;
    return FormatFixedUnderScope(out, value, DecimalSeparator());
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

}  // namespace csvtotav
