#pragma once

// A software model of the x87 80-bit extended format, bit for bit: what the
// processor gives with precision control at 64 bits, rounding to nearest and
// every exception masked. It stands in for X87Extended where `long double`
// is not that format, and a differential test holds the two together where
// both exist. Plain integer arithmetic only; no `long double` anywhere.
//
// Operands the core produces are finite values, zeros and infinities. NaNs
// follow the x87 too (the default NaN for inf - inf, 0 * inf, 0 / 0 and
// inf / inf; a NaN operand passes through, made quiet), but only the default
// NaN is checked against the hardware. Encodings the processor itself never
// produces (unnormals, pseudo-NaNs) give the default NaN as operands.

#include <cstdint>

#include "extended_bits.h"

namespace csvtotav {

class SoftPrecisionScope;

class SoftExtended {
public:
    using PrecisionScope = SoftPrecisionScope;

    constexpr SoftExtended() = default;  // +0

    static SoftExtended FromBits(const ExtendedBits& bits);

    // Exact: a 64-bit integer and a double both fit the 64-bit significand.
    static SoftExtended FromUint64(std::uint64_t value);
    static SoftExtended FromDouble(double value);

    ExtendedBits Bits() const;

    // Each operation rounds once to 64 bits, to nearest, ties to even; a
    // result below 2^-16382 is rounded once at the subnormal's own precision,
    // and a rounded magnitude of 2^16384 or more gives an infinity.
    friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return Add(a, b, false); }
    friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return Add(a, b, true); }
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
    SoftExtended operator-() const  // only the sign changes, as with FCHS
    {
        SoftExtended result = *this;
        result.negative_ = !negative_;
        return result;
    }
    // Like the hardware's `value < 0 ? -value : value`: -0 and NaNs keep their sign.
    SoftExtended Abs() const;

    // IEEE comparisons: -0 equals +0; a NaN is unordered (all three false).
    friend bool operator<(SoftExtended a, SoftExtended b);
    friend bool operator>=(SoftExtended a, SoftExtended b);
    friend bool operator==(SoftExtended a, SoftExtended b);

    bool IsZero() const { return exponent_ == 0 && significand_ == 0; }
    bool IsInfinite() const { return exponent_ == kExponentMax && (significand_ << 1) == 0; }
    bool IsNegative() const { return negative_; }  // the sign bit: true for -0 as well

    // e2 with 2^e2 <= |value| < 2^(e2+1), for a finite nonzero value.
    int BinaryExponent() const;

    // Rounds to an integer, ties to even (FRNDINT under round-to-nearest);
    // the sign is kept, so -0.3 gives -0.
    SoftExtended RoundToInteger() const;

    // Precondition: an integer in [0, 2^64).
    std::uint64_t ToUint64() const;

    // Rounds to the nearest double, ties to even, subnormals included; a
    // magnitude of 2^1024 - 2^970 or more gives an infinity.
    double ToDouble() const;

private:
    static constexpr std::uint16_t kExponentMax = 0x7FFF;

    static SoftExtended Add(SoftExtended a, SoftExtended b, bool subtract);

    bool negative_ = false;
    std::uint16_t exponent_ = 0;     // biased by ExtendedBits::kExponentBias
    std::uint64_t significand_ = 0;  // explicit integer bit at bit 63
};

// The software model has no mode to set: its precision and rounding are
// fixed. Same shape as X87PrecisionScope so the core holds either; the
// empty constructor body keeps a held scope from warning as unused.
class SoftPrecisionScope {
public:
    SoftPrecisionScope() {}  // NOLINT(modernize-use-equals-default)
    SoftPrecisionScope(const SoftPrecisionScope&) = delete;
    SoftPrecisionScope& operator=(const SoftPrecisionScope&) = delete;
};

}  // namespace csvtotav
