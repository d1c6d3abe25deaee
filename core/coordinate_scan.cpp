#include "coordinate_scan.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "extended.h"
#include "number_text.h"
#include "number_text_impl.h"
#include "number_text_rules.h"
#include "power_of_ten_tables.h"

namespace csvtotav {

namespace {

using number_text_detail::kExactDigits;
using number_text_detail::kIntegerPowersOfTen;

// Eight bytes of text as one integer, the first byte lowest, whatever the
// machine's byte order: LeadingDigits counts from the lowest byte and
// ValueOfLeadingDigits weighs the lowest digit most. This is the one place
// where text is read as a wider integer.
std::uint64_t LoadEight(const char* p)
{
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, p, 8);
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
                  "a mixed byte order is not supported");
    if constexpr (std::endian::native == std::endian::big) {
        chunk = __builtin_bswap64(chunk);
    }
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
    const std::uint64_t nonDigits =
        ((chunk & high) ^ (0x30 * kEveryByte)) | (((chunk + 0x06 * kEveryByte) & high) ^ (0x30 * kEveryByte));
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

// NarrowToDouble(ParseDecimal(...)) of a plain text whose digits form the
// integer `accumulator` (exact: at most 19 digits), `fractionDigits` of them
// behind the separator, computed with E.
template <typename E>
std::array<E, kExactDigits + 1> ExtendedPowersOfTen()
{
    std::array<E, kExactDigits + 1> table;
    for (int k = 0; k <= kExactDigits; ++k) {
        table[k] = E::FromUint64(kIntegerPowersOfTen[k]);
    }
    return table;
}

// The divisors as extended values, converted once before main (no run reads
// them earlier), so that reading one costs no guard. Unused where the
// software type alone is built and takes its exact integer path.
template <typename E>
[[maybe_unused]] const std::array<E, kExactDigits + 1> kExtendedPowersOfTen = ExtendedPowersOfTen<E>();

// Table A as extended values, copied once before main for the same reason.
template <typename E>
[[maybe_unused]] const std::array<E, kLargestTablePower + 1> kExtendedTableA = number_text_detail::TableA<E>();

template <typename E>
double ValueOfDigitsOver(std::uint64_t accumulator, int fractionDigits, bool negative)
{
    E value = E::FromUint64(accumulator);
    if (fractionDigits != 0) {
        value = value / kExtendedPowersOfTen<E>[fractionDigits];
    }
    if (negative) {
        value = -value;
    }
    return value.ToDouble();  // finite: below 10^19
}

#if defined(__SIZEOF_INT128__)

using number_text_detail::Wide;

// A divisor 10^m, table A's extended value of it (exact up to 10^27), with
// the reciprocal by which a 128-bit number is divided by its significand
// in two multiplications (Moller and Granlund, "Improved division by
// invariant integers", 2011, algorithm 4): reciprocal = floor((2^128 - 1) /
// normalized) - 2^64.
struct NormalizedPowerOfTen {
    std::uint64_t normalized = 0;  // bit 63 set
    std::uint64_t reciprocal = 0;
    int bits = 0;  // 10^m = normalized * 2^(bits - 64): for an exact entry, its bit length
};

constexpr std::array<NormalizedPowerOfTen, kPowersOfTenA.size()> kNormalizedPowersOfTen = [] {
    std::array<NormalizedPowerOfTen, kPowersOfTenA.size()> table{};
    for (std::size_t m = 0; m < table.size(); ++m) {
        const PowerOfTenEntry& entry = kPowersOfTenA[m];
        table[m] = {entry.significand, static_cast<std::uint64_t>(~Wide{0} / entry.significand), entry.exponent + 1};
    }
    return table;
}();

// The bits of the double nearest to (significand + up) * 2^(exponent - 63),
// ties to even, for a significand with bit 63 set and up 0 or 1 (the sum
// may reach 2^64), where the result is normal and finite. No branch: the
// caller's roundings go either way at random, and a mispredicted branch
// costs more than this whole function.
inline std::uint64_t NarrowedBits(std::uint64_t significand, std::uint64_t up, int exponent)
{
    constexpr int kDroppedBits = 64 - 53;
    constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
    constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDroppedBits - 1);
    // The sum as its top 53 bits and the 11 below them.
    const std::uint64_t low = (significand & kDroppedMask) + up;
    const std::uint64_t kept = (significand >> kDroppedBits) + (low >> kDroppedBits);
    const std::uint64_t dropped = low & kDroppedMask;
    // dropped + (kept odd) above one half: above it, or on it with kept odd.
    const std::uint64_t rounded = kept + (dropped + (kept & 1) > kHalf ? 1 : 0);
    // rounded lies in [2^52, 2^53]: added to the biased exponent one below,
    // its bit 52 makes the exponent, and a carry to 2^53 the next binade's 1.0.
    constexpr int kDoubleBias = 1023;
    constexpr int kDoubleFractionBits = 52;
    return (static_cast<std::uint64_t>(exponent + kDoubleBias - 1) << kDoubleFractionBits) + rounded;
}

// The bits of digits / 10^m (table A's 10^m, 0 <= m <= 31) as the x87
// divides and narrows, for nonzero digits, without a sign.
inline std::uint64_t QuotientBits(std::uint64_t digits, int m)
{
    // Both normalized to bit 63: n = digits * 2^(64 - nBits), d likewise.
    const int nBits = 64 - std::countl_zero(digits);
    const std::uint64_t n = digits << (64 - nBits);
    const NormalizedPowerOfTen& d = kNormalizedPowersOfTen[m];

    // Step 1: the 64-bit quotient q and its remainder r of n * 2^63 (n >= d)
    // or n * 2^64 (n < d), so that 2^63 <= q < 2^64; then digits / 10^m =
    // (q + r/d) * 2^(exponent - 63). The numerator is high * 2^64 + low
    // with high < d, as the division by the reciprocal asks.
    const std::uint64_t below = n < d.normalized ? 1 : 0;
    const std::uint64_t high = n >> (1 - below);
    const std::uint64_t low = (n << 63) & (below - 1);
    // The estimate reciprocal * high + (high + 1) * 2^64 + low, modulo
    // 2^128, in 64-bit halves: the one 128-bit operation is the product.
    const Wide product = Wide{d.reciprocal} * high;
    const std::uint64_t estimateLow = static_cast<std::uint64_t>(product) + low;
    std::uint64_t quotient = static_cast<std::uint64_t>(product >> 64) + high + 1 + (estimateLow < low ? 1 : 0);
    std::uint64_t remainder = low - quotient * d.normalized;
    // The estimate is one too large about as often as not (masks, not a
    // branch), and one too small rarely.
    const std::uint64_t tooLarge = 0 - std::uint64_t{remainder > estimateLow};
    quotient += tooLarge;
    remainder += d.normalized & tooLarge;
    if (remainder >= d.normalized) [[unlikely]] {
        ++quotient;
        remainder -= d.normalized;
    }
    const int exponent = nBits - d.bits - static_cast<int>(below);

    // Step 2: round to 64 bits (r/d against one half). A tie never comes:
    // the quotient of digits by any integer d' is dyadic only where the odd
    // part of d' divides the digits, and then it is that quotient, below
    // 2^64, over a power of two, which 64 bits hold exactly.
    const std::uint64_t up = remainder > d.normalized - remainder ? 1 : 0;

    // Step 3: narrow to 53 bits, ties to even.
    return NarrowedBits(quotient, up, exponent);
}

// The bits of digits * 10^m (table A's 10^m, 1 <= m <= 31) as the x87
// multiplies and narrows, for nonzero digits, without a sign: the 128-bit
// product rounded once to 64 bits, ties to even, then to 53.
std::uint64_t ProductBits(std::uint64_t digits, int m)
{
    const PowerOfTenEntry& entry = kPowersOfTenA[m];
    int shift = 0;
    const std::uint64_t significand = number_text_detail::RoundToSixtyFourBits(Wide{digits} * entry.significand, shift);
    return NarrowedBits(significand, 0, entry.exponent + shift);
}

#endif

// A text in exponent form that ParseDecimal scales by one entry of table A.
struct ExponentForm {
    std::uint64_t digits = 0;  // exact: at most 19 of them
    int power = 0;             // the exponent less the fraction digits, |power| <= kLargestTablePower
    bool negative = false;
};

// Reads a text in exponent form for ParseCoordinate's exact path: an
// optional sign, at most 19 digits with at most one separator among them
// (at least one digit), "E" or "e", an optional sign and at least one
// digit, and nothing more, whose power p (the exponent less the fraction
// digits) lies within table A, |p| <= 31. ParseDecimal's accumulator is
// then the digits' exact integer, and its scaling one operation by one
// entry. False for every other text, which the general path reads.
bool ScanExponentForm(std::string_view text, char separator, ExponentForm& form)
{
    if (!IsPlainSeparator(separator)) {
        return false;
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t digits = 0;
    int count = 0;
    int fractionDigits = 0;
    bool afterSeparator = false;
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit <= 9) {
            if (++count > kExactDigits) {
                return false;
            }
            digits = digits * 10 + digit;
            fractionDigits += afterSeparator ? 1 : 0;
        } else if (*p == separator && !afterSeparator) {
            afterSeparator = true;
        } else {
            break;
        }
    }
    if (count == 0 || p == end || (*p != 'E' && *p != 'e')) {
        return false;
    }
    ++p;
    bool exponentNegative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        exponentNegative = *p == '-';
        ++p;
    }
    // As ParseDecimal reads it: digits until the exponent reaches its stop.
    std::int32_t exponent = 0;
    const char* const exponentBegin = p;
    for (; p < end && number_text_detail::IsDigit(*p) && exponent < number_text_detail::kExponentStop; ++p) {
        exponent = exponent * 10 + (*p - '0');
    }
    if (p == exponentBegin || p != end) {
        return false;
    }
    const int power = (exponentNegative ? -exponent : exponent) - fractionDigits;
    if (power < -kLargestTablePower || power > kLargestTablePower) {
        return false;
    }
    form = {digits, power, negative};
    return true;
}

// NarrowToDouble(ScaleByPowerOfTen(digits, power)), negated where
// `negative`, computed with E: the one multiplication or division by table
// A's entry that ScaleByPowerOfTen makes for |power| <= 31, on the same
// entry, then the narrowing. The x87's exact path for exponent forms; the
// result lies in [10^-31, 2^64 * 10^31], always finite.
template <typename E>
double ScaledValueOver(const ExponentForm& form)
{
    E value = E::FromUint64(form.digits);
    if (form.power < 0) {
        value = value / kExtendedTableA<E>[static_cast<std::size_t>(-form.power)];
    } else if (form.power > 0) {
        value = value * kExtendedTableA<E>[static_cast<std::size_t>(form.power)];
    }
    if (form.negative) {
        value = -value;
    }
    return value.ToDouble();
}

// The software type's: its exact integer path, or its general operations
// where the compiler has no 128-bit integers. Inlined where it is the only
// type; where the build holds the x87 it only stands in for a shortened
// one, and kept out of line it leaves the x87's path the registers it had.
#if defined(CSVTOTAV_SOFT_EXTENDED)
#define CSVTOTAV_SOFT_VALUE_INLINING [[gnu::always_inline]] inline
#else
#define CSVTOTAV_SOFT_VALUE_INLINING [[gnu::noinline]]
#endif
CSVTOTAV_SOFT_VALUE_INLINING double SoftValueOfDigits(std::uint64_t accumulator, int fractionDigits, bool negative)
{
#if defined(__SIZEOF_INT128__)
    const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    if (accumulator == 0) {
        return std::bit_cast<double>(sign);  // -0 for "-0.0", as the x87 negates
    }
    return std::bit_cast<double>(sign | QuotientBits(accumulator, fractionDigits));
#else
    return ValueOfDigitsOver<SoftExtended>(accumulator, fractionDigits, negative);
#endif
}

double ValueOfDigits(std::uint64_t accumulator, int fractionDigits, bool negative)
{
    return WithProcessArithmetic([&]<typename E>() {
        if constexpr (std::is_same_v<E, SoftExtended>) {
            return SoftValueOfDigits(accumulator, fractionDigits, negative);
        } else {
            return ValueOfDigitsOver<E>(accumulator, fractionDigits, negative);
        }
    });
}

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
            accumulator =
                accumulator * kIntegerPowersOfTen[fractionDigits] + ValueOfLeadingDigits(fractionChunk, fractionDigits);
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

#if defined(__SIZEOF_INT128__)

double DigitsToDouble(std::uint64_t digits, int fractionDigits, bool negative)
{
    return SoftValueOfDigits(digits, fractionDigits, negative);
}

double ScaledDigitsToDouble(std::uint64_t digits, int power, bool negative)
{
    const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    if (digits == 0) {
        return std::bit_cast<double>(sign);  // -0 for "-0e5", as the x87 negates
    }
    return std::bit_cast<double>(sign | (power <= 0 ? QuotientBits(digits, -power) : ProductBits(digits, power)));
}

#endif

double ParseCoordinate(std::string_view text) { return ParseCoordinate(text, DecimalSeparator()); }

double ParseCoordinate(std::string_view text, char separator)
{
    ExtendedPrecisionScope precision;
    double result = 0;
    if (!text.empty() && ScanCoordinate(text, separator, result) == text.size()) {
        return result;
    }
    return WithProcessArithmetic([&]<typename E>() {
        if (ExponentForm form; ScanExponentForm(text, separator, form)) {
#if defined(__SIZEOF_INT128__)
            if constexpr (std::is_same_v<E, SoftExtended>) {
                return ScaledDigitsToDouble(form.digits, form.power, form.negative);
            } else
#endif
            {
                return ScaledValueOver<E>(form);
            }
        }
        using Text = NumberText<E>;
        return Text::NarrowToDouble(Text::ParseDecimal(text, separator));
    });
}

}  // namespace csvtotav
