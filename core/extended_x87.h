#pragma once

// The processor's own 80-bit extended format, reached through `long double`.
// Only GCC and Clang on x86 give `long double` that exact format; elsewhere
// the software model must stand in, and this header refuses to compile.

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "extended_bits.h"

#if !(defined(__x86_64__) || defined(__i386__)) || !(defined(__GNUC__) || defined(__clang__))
#error "X87Extended needs the x87 unit of an x86 processor and GCC or Clang"
#endif

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double is not the x87 80-bit extended format (64-bit significand)");
static_assert(std::numeric_limits<long double>::max_exponent == 16384,
              "long double is not the x87 80-bit extended format (15-bit exponent)");
// FromBits and Bits lay the value out as x86 keeps it in memory: the
// significand's eight bytes, lowest first, then the sign and exponent.
static_assert(std::endian::native == std::endian::little, "the x87 format is laid out little-endian");

namespace csvtotav {

class X87PrecisionScope;

class X87Extended {
public:
    using PrecisionScope = X87PrecisionScope;

    constexpr X87Extended() = default;  // +0

    static X87Extended FromBits(const ExtendedBits& bits)
    {
        unsigned char raw[sizeof(long double)] = {};
        const std::uint16_t top =
            static_cast<std::uint16_t>((bits.negative ? 0x8000u : 0u) | (bits.exponent & 0x7FFFu));
        std::memcpy(raw, &bits.significand, 8);
        std::memcpy(raw + 8, &top, 2);
        X87Extended result;
        std::memcpy(&result.value_, raw, 10);
        return result;
    }

    // Exact: a 64-bit integer and a double both fit the 64-bit significand.
    static X87Extended FromUint64(std::uint64_t value) { return X87Extended(static_cast<long double>(value)); }
    static X87Extended FromDouble(double value) { return X87Extended(static_cast<long double>(value)); }

    ExtendedBits Bits() const
    {
        unsigned char raw[sizeof(long double)];
        std::memcpy(raw, &value_, sizeof raw);
        ExtendedBits bits;
        std::uint16_t top = 0;
        std::memcpy(&bits.significand, raw, 8);
        std::memcpy(&top, raw + 8, 2);
        bits.negative = (top & 0x8000u) != 0;
        bits.exponent = static_cast<std::uint16_t>(top & 0x7FFFu);
        return bits;
    }

    // Each operation rounds once to 64 bits, to nearest, ties to even, as
    // long as the precision control says so (see X87PrecisionScope).
    friend X87Extended operator+(X87Extended a, X87Extended b) { return X87Extended(a.value_ + b.value_); }
    friend X87Extended operator-(X87Extended a, X87Extended b) { return X87Extended(a.value_ - b.value_); }
    friend X87Extended operator*(X87Extended a, X87Extended b) { return X87Extended(a.value_ * b.value_); }
    friend X87Extended operator/(X87Extended a, X87Extended b) { return X87Extended(a.value_ / b.value_); }
    X87Extended operator-() const { return X87Extended(-value_); }
    X87Extended Abs() const { return value_ < 0 ? X87Extended(-value_) : *this; }

    friend bool operator<(X87Extended a, X87Extended b) { return a.value_ < b.value_; }
    friend bool operator>=(X87Extended a, X87Extended b) { return a.value_ >= b.value_; }
    friend bool operator==(X87Extended a, X87Extended b) { return a.value_ == b.value_; }

    bool IsZero() const { return value_ == 0; }
    bool IsInfinite() const { return Bits().exponent == 0x7FFF && (Bits().significand << 1) == 0; }
    bool IsNegative() const { return Bits().negative; }  // the sign bit: true for -0 as well

    // e2 with 2^e2 <= |value| < 2^(e2+1), for a finite nonzero value.
    int BinaryExponent() const
    {
        const ExtendedBits bits = Bits();
        if (bits.exponent != 0) {
            return int{bits.exponent} - ExtendedBits::kExponentBias;
        }
        // Subnormal: value = significand * 2^(-16382-63).
        int width = 0;
        for (std::uint64_t s = bits.significand; s != 0; s >>= 1) {
            ++width;
        }
        return width - 1 - (ExtendedBits::kExponentBias - 1) - 63;
    }

    // Rounds to an integer, ties to even (FRNDINT under round-to-nearest).
    X87Extended RoundToInteger() const
    {
        long double result = value_;
        asm("frndint" : "+t"(result));
        return X87Extended(result);
    }

    // Precondition: an integer in [0, 2^64).
    std::uint64_t ToUint64() const { return static_cast<std::uint64_t>(value_); }

    // Rounds to the nearest double, ties to even, subnormals included; a
    // magnitude of 2^1024 - 2^970 or more gives an infinity.
    double ToDouble() const { return static_cast<double>(value_); }

private:
    explicit X87Extended(long double value)
        : value_(value)
    {
    }

    long double value_ = 0;
};

// For its lifetime, sets the x87 control word to 64-bit precision and
// round-to-nearest, and restores the caller's word afterwards. A thread may
// start with 53-bit precision (some platforms and libraries set it), which
// would silently change every digit the tool writes; every public entry of
// the core that computes in extended precision holds one of these. Nesting
// costs one FNSTCW.
class X87PrecisionScope {
public:
    X87PrecisionScope()
    {
        asm volatile("fnstcw %0" : "=m"(saved_) : : "memory");
        // Bits 8-9 are the precision control (11 = 64 bits), 10-11 the
        // rounding control (00 = to nearest).
        const std::uint16_t wanted = static_cast<std::uint16_t>((saved_ & ~0x0F00u) | 0x0300u);
        changed_ = wanted != saved_;
        if (changed_) {
            asm volatile("fldcw %0" : : "m"(wanted) : "memory");
        }
    }
    ~X87PrecisionScope()
    {
        if (changed_) {
            asm volatile("fldcw %0" : : "m"(saved_) : "memory");
        }
    }
    X87PrecisionScope(const X87PrecisionScope&) = delete;
    X87PrecisionScope& operator=(const X87PrecisionScope&) = delete;

private:
    std::uint16_t saved_ = 0;
    bool changed_ = false;
};

}  // namespace csvtotav
