#pragma once

// The number text algorithms, written once over any type with the interface
// of `Extended` and its precision scope, so that a test can run them over the
// hardware and the software extended type side by side. number_text.cpp
// instantiates them for `Extended`; see number_text.h for the contracts.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "number_text.h"
#include "number_text_rules.h"
#include "power_of_ten_tables.h"
#include "run_failure.h"

namespace csvtotav {

namespace number_text_detail {

// Where the scaling's tables end: 10^(512*9) is the last entry of table C, so
// every |n| below 512*10 = 5120 takes at most one entry from each table.
constexpr std::int32_t kScaleLimit = 5120;

// Reading the exponent stops at the digit that makes it reach this, so that
// 0 ... 4999 is read whole and a longer exponent leaves digits unread.
constexpr std::int32_t kExponentStop = 500;

template <typename Extended, std::size_t N>
std::array<Extended, N> ToExtended(const std::array<PowerOfTenEntry, N>& entries)
{
    std::array<Extended, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto biased = static_cast<std::uint16_t>(entries[i].exponent + ExtendedBits::kExponentBias);
        values[i] = Extended::FromBits({false, biased, entries[i].significand});
    }
    return values;
}

template <typename Extended>
const std::array<Extended, 32>& TableA()
{
    static const auto table = ToExtended<Extended>(kPowersOfTenA);
    return table;
}
template <typename Extended>
const std::array<Extended, 15>& TableB()
{
    static const auto table = ToExtended<Extended>(kPowersOfTenB);
    return table;
}
template <typename Extended>
const std::array<Extended, 9>& TableC()
{
    static const auto table = ToExtended<Extended>(kPowersOfTenC);
    return table;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] inline void ThrowInvalidNumber(std::string_view text) { throw RunFailure::NotANumber(text); }

inline std::string ZeroText(char separator) { return std::string("0") + separator + std::string(kDecimals, '0'); }

template <typename Extended, typename PrecisionScope = typename Extended::PrecisionScope>
class NumberText {
public:
    static Extended ScaleByPowerOfTen(Extended value, std::int32_t n)
    {
        PrecisionScope precision;
        if (n == 0) {
            return value;
        }
        if (n <= -kScaleLimit) {
            return Extended();
        }
        if (n >= kScaleLimit) {
            // Beyond every magnitude the extended range holds: 10^4608 squared
            // overflows whatever nonzero value it multiplies.
            return value * TableC<Extended>()[8] * TableC<Extended>()[8];
        }
        const std::int32_t m = n < 0 ? -n : n;
        const std::int32_t j = (m / 32) % 16;
        const std::int32_t i = m / 512;
        if (n > 0) {
            value = value * TableA<Extended>()[m % 32];
            if (j != 0) {
                value = value * TableB<Extended>()[j - 1];
            }
            if (i != 0) {
                value = value * TableC<Extended>()[i - 1];
            }
        } else {
            // Division by each entry in turn: multiplying by reciprocals would
            // round differently.
            value = value / TableA<Extended>()[m % 32];
            if (j != 0) {
                value = value / TableB<Extended>()[j - 1];
            }
            if (i != 0) {
                value = value / TableC<Extended>()[i - 1];
            }
        }
        return value;
    }

    static Extended ParseDecimal(std::string_view text) { return ParseDecimal(text, DecimalSeparator()); }

    // ParseDecimal with `separator` in place of the process's.
    static Extended ParseDecimal(std::string_view text, char separator)
    {
        PrecisionScope precision;
        const std::string_view s = text.substr(0, text.find('\0'));
        std::size_t i = 0;

        while (i < s.size() && s[i] == ' ') {
            ++i;
        }
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negative = s[i] == '-';
            ++i;
        }

        // Every digit, fraction and trailing zeros included, goes through the
        // accumulator with two roundings: times ten, then plus the digit.
        const Extended ten = Extended::FromUint64(10);
        Extended accumulator;
        bool tookAny = false;
        std::int64_t fractionDigits = 0;
        while (i < s.size() && IsDigit(s[i])) {
            accumulator = accumulator * ten + Extended::FromUint64(static_cast<std::uint64_t>(s[i] - '0'));
            tookAny = true;
            ++i;
        }
        if (i < s.size() && s[i] == separator) {
            ++i;
            tookAny = true;
            while (i < s.size() && IsDigit(s[i])) {
                accumulator = accumulator * ten + Extended::FromUint64(static_cast<std::uint64_t>(s[i] - '0'));
                ++fractionDigits;
                ++i;
            }
        }
        if (!tookAny) {
            ThrowInvalidNumber(text);
        }
        // Once infinite, the accumulator stays so through every later step but
        // the n <= -5120 shortcut, which is why overflow is recorded here.
        bool overflowed = accumulator.IsInfinite();

        std::int32_t exponent = 0;
        if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
            ++i;
            bool exponentNegative = false;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
                exponentNegative = s[i] == '-';
                ++i;
            }
            while (i < s.size() && IsDigit(s[i]) && exponent < kExponentStop) {
                exponent = exponent * 10 + (s[i] - '0');
                ++i;
            }
            if (exponentNegative) {
                exponent = -exponent;
            }
        }

        while (i < s.size() && s[i] == ' ') {
            ++i;
        }
        if (i != s.size()) {
            ThrowInvalidNumber(text);
        }

        const std::int64_t power = std::int64_t{exponent} - fractionDigits;
        const std::int32_t clamped = power <= -kScaleLimit ? -kScaleLimit : static_cast<std::int32_t>(power);
        accumulator = ScaleByPowerOfTen(accumulator, clamped);
        overflowed = overflowed || accumulator.IsInfinite();
        if (negative) {
            accumulator = -accumulator;
        }
        if (overflowed) {
            ThrowInvalidNumber(text);
        }
        return accumulator;
    }

    static double NarrowToDouble(Extended value)
    {
        PrecisionScope precision;
        const double narrowed = value.ToDouble();
        if (std::isinf(narrowed)) {
            throw RunFailure(FailureCause::kDoubleOverflow, "Floating point overflow");
        }
        return narrowed;
    }

    static std::string FormatFixed(Extended value) { return FormatFixed(value, DecimalSeparator()); }

    // FormatFixed with `separator` in place of the process's.
    static std::string FormatFixed(Extended value, char separator)
    {
        PrecisionScope precision;
        if (value.IsZero()) {
            return ZeroText(separator);
        }
        const bool negative = value.IsNegative();
        const Extended magnitude = value.Abs();

        // Step 1: estimate the decimal exponent E, so that magnitude is about
        // 0.d0d1... * 10^E, and scale to an 18-digit integer.
        int decimalExponent = EstimateDecimalExponent(magnitude.BinaryExponent());
        Extended scaled = ScaleByPowerOfTen(magnitude, kFormatDigits - decimalExponent).RoundToInteger();
        const std::uint64_t limit = kIntegerPowersOfTen[kFormatDigits];
        if (scaled >= Extended::FromUint64(limit)) {
            scaled = scaled / Extended::FromUint64(10);
            ++decimalExponent;
        }
        std::uint64_t integer = scaled.RoundToInteger().ToUint64();
        if (integer >= limit) {
            // Only a scaled value that rounded up to exactly 10^19 lands here;
            // 10^18 * 10^(E-18) is 0.1 * 10^(E+1).
            integer /= 10;
            ++decimalExponent;
        }

        // Step 2: the 18 digits, leading zeros included.
        char digits[kFormatDigits];
        for (int k = kFormatDigits - 1; k >= 0; --k) {
            digits[k] = static_cast<char>('0' + integer % 10);
            integer /= 10;
        }

        // Step 3: round half away from zero at the fifth decimal or the
        // sixteenth significant digit, whichever comes first.
        const int position = RoundingPosition(decimalExponent);
        if (position < 0) {
            return ZeroText(separator);
        }
        int length = 0;
        if (digits[position] >= '5') {
            // Carried nines become zeros and, being trailing, are dropped.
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
                return ZeroText(separator);
            }
        }

        // Step 4: write the fixed form, or the exponent form from 10^16 on.
        std::string out;
        out.reserve(24);
        if (negative) {
            out += '-';
        }
        if (decimalExponent <= kSignificantDigits) {
            if (decimalExponent <= 0) {
                out += '0';
            } else {
                for (int k = 0; k < decimalExponent; ++k) {
                    out += k < length ? digits[k] : '0';
                }
            }
            out += separator;
            for (int k = decimalExponent; k < decimalExponent + kDecimals; ++k) {
                out += (k >= 0 && k < length) ? digits[k] : '0';
            }
        } else {
            out += digits[0];
            if (length > 1) {
                out += separator;
                out.append(digits + 1, static_cast<std::size_t>(length - 1));
            }
            out += 'E';
            char exponent[12];
            out.append(exponent, std::to_chars(exponent, exponent + sizeof exponent, decimalExponent - 1).ptr);
        }
        return out;
    }
};

}  // namespace number_text_detail

// The number text's step-by-step definitions over an extended type, each
// step under the type's own precision scope unless a test gives another.
// Over the core's own type (NumberText<Extended>) they are what
// number_text.cpp publishes and what the shortcuts hand every input they do
// not cover; over either type, the run's steps that WithProcessArithmetic
// chooses.
using number_text_detail::NumberText;

}  // namespace csvtotav
