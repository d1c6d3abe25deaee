#include "coordinate_scan.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "extended.h"
#include "number_text.h"
#include "number_text_impl.h"
#include "number_text_rules.h"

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
double ValueOfDigitsOver(std::uint64_t accumulator, int fractionDigits, bool negative)
{
    // The divisors as extended values, converted once.
    static const auto divisors = [] {
        std::array<E, kExactDigits + 1> table;
        for (int k = 0; k <= kExactDigits; ++k) {
            table[k] = E::FromUint64(kIntegerPowersOfTen[k]);
        }
        return table;
    }();
    E value = E::FromUint64(accumulator);
    if (fractionDigits != 0) {
        value = value / divisors[fractionDigits];
    }
    if (negative) {
        value = -value;
    }
    return value.ToDouble();  // finite: below 10^19
}

double ValueOfDigits(std::uint64_t accumulator, int fractionDigits, bool negative)
{
    return WithProcessArithmetic(
        [&]<typename E>() { return ValueOfDigitsOver<E>(accumulator, fractionDigits, negative); });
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

double ParseCoordinate(std::string_view text) { return ParseCoordinate(text, DecimalSeparator()); }

double ParseCoordinate(std::string_view text, char separator)
{
    ExtendedPrecisionScope precision;
    double result = 0;
    if (!text.empty() && ScanCoordinate(text, separator, result) == text.size()) {
        return result;
    }
    return WithProcessArithmetic([&]<typename E>() {
        using Text = NumberTextOver<E>;
        return Text::NarrowToDouble(Text::ParseDecimal(text, separator));
    });
}

}  // namespace csvtotav
