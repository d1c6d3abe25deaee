#include "fixed_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "fixed_form.h"
#include "number_text.h"
#include "number_text_impl.h"
#include "number_text_rules.h"

namespace csvtotav {

namespace {

// FormatFixed's rules are the step-by-step path's own.
using number_text_detail::DivideByTenTiesToEven;
using number_text_detail::EstimateDecimalExponent;
using number_text_detail::kDecimals;
using number_text_detail::kExactDigits;
using number_text_detail::kFormatDigits;
using number_text_detail::kIntegerPowersOfTen;
using number_text_detail::kSignificantDigits;
using number_text_detail::RoundingPosition;
using number_text_detail::RoundToSixtyFourBits;
using number_text_detail::ShiftRightTiesToEven;
using number_text_detail::Wide;

// n / 10^k for k in 0 ... 19, each case a division by a constant, which
// compiles to a multiplication.
// clang-format off
std::uint64_t DivideByPowerOfTen(std::uint64_t n, int k)
{
    switch (k) {
#define CSVTOTAV_CASE(K) case K: return n / kIntegerPowersOfTen[K];
        CSVTOTAV_CASE(0) CSVTOTAV_CASE(1) CSVTOTAV_CASE(2) CSVTOTAV_CASE(3) CSVTOTAV_CASE(4)
        CSVTOTAV_CASE(5) CSVTOTAV_CASE(6) CSVTOTAV_CASE(7) CSVTOTAV_CASE(8) CSVTOTAV_CASE(9)
        CSVTOTAV_CASE(10) CSVTOTAV_CASE(11) CSVTOTAV_CASE(12) CSVTOTAV_CASE(13) CSVTOTAV_CASE(14)
        CSVTOTAV_CASE(15) CSVTOTAV_CASE(16) CSVTOTAV_CASE(17) CSVTOTAV_CASE(18)
#undef CSVTOTAV_CASE
    default:
        // Only k = 19 comes here; the bound is for a compiler that cannot see
        // that k is never negative.
        return n / kIntegerPowersOfTen[std::min(static_cast<unsigned>(k), static_cast<unsigned>(kExactDigits))];
    }
}
// clang-format on

// "0", the separator and five zeros: every value that rounds to zero.
std::size_t WriteZero(char* out, char separator)
{
    return static_cast<std::size_t>(WriteFixedForm(out, false, 0, 0, separator) - out);
}

template <typename E>
std::size_t WriteReference(char* out, E value, char separator)
{
    const std::string text = NumberText<E>::FormatFixed(value, separator);
    std::memcpy(out, text.data(), text.size());
    return text.size();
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
    if (integer >= kIntegerPowersOfTen[kFormatDigits]) {
        integer = DivideByTenTiesToEven(integer);
        ++decimalExponent;
    }
    if (integer >= kIntegerPowersOfTen[kFormatDigits]) {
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
        if (kept == kIntegerPowersOfTen[position] && decimalExponent == kSignificantDigits) {
            return false;  // carried to 10^16: the exponent form
        }
    } else if (kept == 0) {
        length = WriteZero(out, separator);
        return true;
    }

    // The fixed form: kept * 10^(E-p), where p - E = min(5, 16 - E) is the
    // number of kept digits behind the separator.
    const int fractionDigits = position - decimalExponent;
    const std::uint64_t unit = kIntegerPowersOfTen[fractionDigits];
    const std::uint64_t whole = kept / unit;
    const std::uint64_t fraction = (kept % unit) * kIntegerPowersOfTen[kDecimals - fractionDigits];
    const char* const end = WriteFixedForm(out, negative, whole, static_cast<std::uint32_t>(fraction), separator);
    length = static_cast<std::size_t>(end - out);
    return true;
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
    const std::uint64_t rounded = RoundToSixtyFourBits(Wide{significand} * kIntegerPowersOfTen[power], shift);
    const int lowBit = shift + exponent - 63;
    if (lowBit > 0 || lowBit < -63) {
        return false;  // 2^64 or more, or below 1: never a scaled value of this range
    }
    integer = lowBit == 0 ? rounded : ShiftRightTiesToEven(rounded, -lowBit);
    return true;
}

bool TryFormatFixedFields(char* out, const ExtendedBits& value, char separator, std::size_t& length)
{
    std::uint64_t integer = 0;
    int decimalExponent = 0;
    return ScaleToEighteenDigits(value, integer, decimalExponent) &&
           WriteFixedDigits(out, value.negative, integer, decimalExponent, separator, length);
}

template <typename E>
std::size_t FormatFixedUnderScope(char* out, E value, char separator)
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
    if (TryFormatFixedFields(out, bits, separator, length)) {
        return length;
    }
    return WriteReference(out, value, separator);
}

template std::size_t FormatFixedUnderScope(char* out, SoftExtended value, char separator);
#if !defined(CSVTOTAV_SOFT_EXTENDED)
template std::size_t FormatFixedUnderScope(char* out, X87Extended value, char separator);
#endif

std::size_t FormatFixedInto(char* out, Extended value)
{
    ExtendedPrecisionScope precision;
    return FormatFixedUnderScope(out, value, DecimalSeparator());
}

}  // namespace csvtotav
