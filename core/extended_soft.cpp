#include "extended_soft.h"

#include <bit>
#include <utility>

namespace csvtotav {

namespace {

constexpr int kBias = ExtendedBits::kExponentBias;
constexpr int kExponentMax = 0x7FFF;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
// The x87 "real indefinite": what an invalid operation gives when masked.
constexpr std::uint64_t kDefaultNaNSignificand = kIntegerBit | kQuietBit;

constexpr int kDoubleBias = 1023;
constexpr int kDoubleFractionBits = 52;
// The 64-bit significand keeps 53 bits in a double; the other 11 round.
constexpr int kDoubleDroppedBits = 64 - 53;
constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t{1} << kDoubleFractionBits) - 1;
constexpr std::uint64_t kDoubleExponentMask = 0x7FF;

enum class Kind {
    kZero,
    kFinite,  // nonzero, normalized into Unpacked
    kInfinite,
    kNaN,
    kUnsupported,  // unnormals, pseudo-NaNs, pseudo-infinities: invalid operands
};

// A finite nonzero value as sign * significand * 2^(exponent - kBias - 63),
// significand normalized (bit 63 set); exponent may fall below 1, where the
// encoding would be subnormal.
struct Unpacked {
    Kind kind = Kind::kZero;
    bool negative = false;
    int exponent = 0;
    std::uint64_t significand = 0;
};

Unpacked Unpack(bool negative, std::uint16_t exponent, std::uint64_t significand)
{
    Unpacked u;
    u.negative = negative;
    if (exponent == kExponentMax) {
        if ((significand & kIntegerBit) == 0) {
            u.kind = Kind::kUnsupported;
        } else {
            u.kind = (significand << 1) == 0 ? Kind::kInfinite : Kind::kNaN;
        }
        u.significand = significand;
        return u;
    }
    if (exponent != 0 && (significand & kIntegerBit) == 0) {
        u.kind = Kind::kUnsupported;
        return u;
    }
    if (significand == 0) {
        u.kind = Kind::kZero;
        return u;
    }
    // Subnormals (and pseudo-denormals, integer bit set) scale as exponent 1.
    const int shift = std::countl_zero(significand);
    u.kind = Kind::kFinite;
    u.exponent = (exponent == 0 ? 1 : int{exponent}) - shift;
    u.significand = significand << shift;
    return u;
}

// Shifts the 128-bit hi:lo right by n, folding every bit shifted out into
// bit 0 of lo (the sticky bit), so that rounding still sees "more than zero".
void ShiftRightSticky(std::uint64_t& hi, std::uint64_t& lo, int n)
{
    if (n <= 0) {
        return;
    }
    if (n >= 128) {
        lo = (hi | lo) != 0 ? 1 : 0;
        hi = 0;
    } else if (n >= 64) {
        const int k = n - 64;
        const bool lost = lo != 0 || (k != 0 && (hi << (64 - k)) != 0);
        lo = (hi >> k) | (lost ? 1 : 0);
        hi = 0;
    } else {
        const bool lost = (lo << (64 - n)) != 0;
        lo = (lo >> n) | (hi << (64 - n)) | (lost ? 1 : 0);
        hi >>= n;
    }
}

// The full 128-bit product, from 32-bit halves.
void MultiplyWide(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo)
{
    constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;
    const std::uint64_t a0 = a & kLow32;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & kLow32;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0;
    const std::uint64_t p01 = a0 * b1;
    const std::uint64_t p10 = a1 * b0;
    const std::uint64_t p11 = a1 * b1;
    // Cannot overflow: three terms below 2^32 each.
    const std::uint64_t middle = (p00 >> 32) + (p01 & kLow32) + (p10 & kLow32);
    lo = (middle << 32) | (p00 & kLow32);
    hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// floor((u1 * 2^64 + u0) / d) and its remainder, for d with bit 63 set and
// u1 < d, so the quotient fits 64 bits. Long division in base 2^32 (Knuth's
// algorithm D); d needs no normalizing shift.
std::uint64_t DivideWide(std::uint64_t u1, std::uint64_t u0, std::uint64_t d, std::uint64_t& remainder)
{
    constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
    const std::uint64_t d1 = d >> 32;
    const std::uint64_t d0 = d & (kBase - 1);
    const std::uint64_t u0High = u0 >> 32;
    const std::uint64_t u0Low = u0 & (kBase - 1);

    // Each estimate from the top digit is at most two too large; the checks
    // against the next digit correct it (q < kBase first, so q * d0 fits).
    std::uint64_t q1 = u1 / d1;
    std::uint64_t rest = u1 - q1 * d1;
    while (q1 >= kBase || q1 * d0 > ((rest << 32) | u0High)) {
        --q1;
        rest += d1;
        if (rest >= kBase) {
            break;
        }
    }
    // The true partial remainder is below d; the wrap of the unsigned
    // arithmetic cancels out.
    const std::uint64_t partial = (u1 << 32) + u0High - q1 * d;

    std::uint64_t q0 = partial / d1;
    rest = partial - q0 * d1;
    while (q0 >= kBase || q0 * d0 > ((rest << 32) | u0Low)) {
        --q0;
        rest += d1;
        if (rest >= kBase) {
            break;
        }
    }
    remainder = (partial << 32) + u0Low - q0 * d;
    return (q1 << 32) + q0;
}

ExtendedBits Infinity(bool negative) { return {negative, kExponentMax, kIntegerBit}; }
ExtendedBits Zero(bool negative) { return {negative, 0, 0}; }
ExtendedBits DefaultNaN() { return {true, kExponentMax, kDefaultNaNSignificand}; }

// Rounds sign * (hi + lo / 2^64) * 2^(exponent - kBias - 63) to the format,
// hi normalized (bit 63 set) and lo carrying a sticky bit 0. Below the
// normal range the value is first shifted to the subnormal's scale and then
// rounded once there, as the x87 does with underflow masked.
ExtendedBits RoundAndPack(bool negative, int exponent, std::uint64_t hi, std::uint64_t lo)
{
    if (exponent < 1) {
        ShiftRightSticky(hi, lo, 1 - exponent);
        exponent = 1;
    }
    const bool roundBit = (lo >> 63) != 0;
    const bool beyond = (lo << 1) != 0;
    if (roundBit && (beyond || (hi & 1) != 0)) {
        ++hi;
        if (hi == 0) {
            hi = kIntegerBit;
            ++exponent;
        }
    }
    if (exponent >= kExponentMax) {
        return Infinity(negative);
    }
    if ((hi & kIntegerBit) == 0) {
        exponent = 0;  // subnormal or zero; a carry into bit 63 made it normal
    }
    return {negative, static_cast<std::uint16_t>(exponent), hi};
}

// The x87 choice between NaN operands: a quiet NaN over a signaling one,
// else the larger significand; the result is always quiet.
ExtendedBits PropagateNaN(const Unpacked& a, const Unpacked& b)
{
    const Unpacked* pick = nullptr;
    if (a.kind == Kind::kNaN && b.kind == Kind::kNaN) {
        const bool aQuiet = (a.significand & kQuietBit) != 0;
        const bool bQuiet = (b.significand & kQuietBit) != 0;
        if (aQuiet != bQuiet) {
            pick = aQuiet ? &a : &b;
        } else {
            pick = (b.significand > a.significand) ? &b : &a;
        }
    } else {
        pick = a.kind == Kind::kNaN ? &a : &b;
    }
    return {pick->negative, kExponentMax, pick->significand | kQuietBit};
}

// True (and result set) when either operand is a NaN or unsupported.
bool HandleSpecialOperands(const Unpacked& a, const Unpacked& b, ExtendedBits& result)
{
    if (a.kind == Kind::kUnsupported || b.kind == Kind::kUnsupported) {
        result = DefaultNaN();
        return true;
    }
    if (a.kind == Kind::kNaN || b.kind == Kind::kNaN) {
        result = PropagateNaN(a, b);
        return true;
    }
    return false;
}

Unpacked UnpackBits(const ExtendedBits& bits) { return Unpack(bits.negative, bits.exponent, bits.significand); }

// Orders magnitudes of two finite nonzero unpacked values.
bool MagnitudeLess(const Unpacked& a, const Unpacked& b)
{
    return a.exponent != b.exponent ? a.exponent < b.exponent : a.significand < b.significand;
}

}  // namespace

SoftExtended SoftExtended::FromBits(const ExtendedBits& bits)
{
    SoftExtended result;
    result.negative_ = bits.negative;
    result.exponent_ = static_cast<std::uint16_t>(bits.exponent & kExponentMax);
    result.significand_ = bits.significand;
    return result;
}

ExtendedBits SoftExtended::Bits() const { return {negative_, exponent_, significand_}; }

SoftExtended SoftExtended::FromUint64(std::uint64_t value)
{
    if (value == 0) {
        return SoftExtended();
    }
    const int shift = std::countl_zero(value);
    return FromBits({false, static_cast<std::uint16_t>(kBias + 63 - shift), value << shift});
}

SoftExtended SoftExtended::FromDouble(double value)
{
    const std::uint64_t raw = std::bit_cast<std::uint64_t>(value);
    const bool negative = (raw >> 63) != 0;
    const int exponent = static_cast<int>((raw >> kDoubleFractionBits) & kDoubleExponentMask);
    const std::uint64_t fraction = raw & kDoubleFractionMask;
    if (exponent == static_cast<int>(kDoubleExponentMask)) {
        // Infinity, or a NaN made quiet on loading.
        const std::uint64_t significand =
            kIntegerBit | (fraction << kDoubleDroppedBits) | (fraction != 0 ? kQuietBit : 0);
        return FromBits({negative, kExponentMax, significand});
    }
    if (exponent == 0) {
        if (fraction == 0) {
            return FromBits(Zero(negative));
        }
        // Subnormal double: fraction * 2^(-1074), normalized.
        const int shift = std::countl_zero(fraction);
        return FromBits({negative, static_cast<std::uint16_t>(kBias - 1074 + 63 - shift), fraction << shift});
    }
    return FromBits({negative, static_cast<std::uint16_t>(exponent - kDoubleBias + kBias),
                     kIntegerBit | (fraction << kDoubleDroppedBits)});
}

SoftExtended SoftExtended::Add(SoftExtended left, SoftExtended right, bool subtract)
{
    Unpacked a = UnpackBits(left.Bits());
    Unpacked b = UnpackBits(right.Bits());
    ExtendedBits special;
    if (HandleSpecialOperands(a, b, special)) {
        return FromBits(special);  // a NaN subtrahend keeps its sign, as FSUB gives it
    }
    if (subtract) {
        b.negative = !b.negative;
    }
    if (a.kind == Kind::kInfinite || b.kind == Kind::kInfinite) {
        if (a.kind == Kind::kInfinite && b.kind == Kind::kInfinite && a.negative != b.negative) {
            return FromBits(DefaultNaN());
        }
        return FromBits(Infinity(a.kind == Kind::kInfinite ? a.negative : b.negative));
    }
    if (a.kind == Kind::kZero && b.kind == Kind::kZero) {
        return FromBits(Zero(a.negative && b.negative));
    }
    // A zero operand gives the other one unchanged: a subnormal stays as
    // encoded, a pseudo-denormal (integer bit set) gets its exponent 1.
    if (a.kind == Kind::kZero || b.kind == Kind::kZero) {
        SoftExtended result = b.kind == Kind::kZero ? left : right;
        result.negative_ = b.kind == Kind::kZero ? a.negative : b.negative;
        if (result.exponent_ == 0 && (result.significand_ & kIntegerBit) != 0) {
            result.exponent_ = 1;
        }
        return result;
    }

    if (MagnitudeLess(a, b)) {
        std::swap(a, b);
    }
    std::uint64_t hi = a.significand;
    std::uint64_t lo = 0;
    std::uint64_t otherHi = b.significand;
    std::uint64_t otherLo = 0;
    // 64 guard bits and a sticky bit round every sum and difference right:
    // a difference needs more than one normalizing shift only when the
    // exponents differ by at most one, and then nothing was shifted out.
    ShiftRightSticky(otherHi, otherLo, a.exponent - b.exponent);
    int exponent = a.exponent;
    if (a.negative == b.negative) {
        lo += otherLo;
        const std::uint64_t carryLow = lo < otherLo ? 1 : 0;
        const std::uint64_t before = hi;
        hi += otherHi + carryLow;
        const bool carry = hi < before || (hi == before && (otherHi | carryLow) != 0);
        if (carry) {
            const bool lost = (lo & 1) != 0;
            lo = (lo >> 1) | (hi << 63) | (lost ? 1 : 0);
            hi = (hi >> 1) | kIntegerBit;
            ++exponent;
        }
    } else {
        const std::uint64_t borrow = lo < otherLo ? 1 : 0;
        lo -= otherLo;
        hi -= otherHi + borrow;
        if (hi == 0 && lo == 0) {
            return SoftExtended();  // an exact zero difference is +0 when rounding to nearest
        }
        const int shift = hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(lo);
        if (shift >= 64) {
            hi = lo << (shift - 64);
            lo = 0;
        } else if (shift > 0) {
            hi = (hi << shift) | (lo >> (64 - shift));
            lo <<= shift;
        }
        exponent -= shift;
    }
    return FromBits(RoundAndPack(a.negative, exponent, hi, lo));
}

SoftExtended operator*(SoftExtended left, SoftExtended right)
{
    const Unpacked a = UnpackBits(left.Bits());
    const Unpacked b = UnpackBits(right.Bits());
    ExtendedBits special;
    if (HandleSpecialOperands(a, b, special)) {
        return SoftExtended::FromBits(special);
    }
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::kInfinite || b.kind == Kind::kInfinite) {
        if (a.kind == Kind::kZero || b.kind == Kind::kZero) {
            return SoftExtended::FromBits(DefaultNaN());
        }
        return SoftExtended::FromBits(Infinity(negative));
    }
    if (a.kind == Kind::kZero || b.kind == Kind::kZero) {
        return SoftExtended::FromBits(Zero(negative));
    }
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    MultiplyWide(a.significand, b.significand, hi, lo);
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
    int exponent = a.exponent + b.exponent - kBias + 1;
    if ((hi & kIntegerBit) == 0) {
        hi = (hi << 1) | (lo >> 63);
        lo <<= 1;
        --exponent;
    }
    return SoftExtended::FromBits(RoundAndPack(negative, exponent, hi, lo));
}

SoftExtended operator/(SoftExtended left, SoftExtended right)
{
    const Unpacked a = UnpackBits(left.Bits());
    const Unpacked b = UnpackBits(right.Bits());
    ExtendedBits special;
    if (HandleSpecialOperands(a, b, special)) {
        return SoftExtended::FromBits(special);
    }
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::kInfinite) {
        return SoftExtended::FromBits(b.kind == Kind::kInfinite ? DefaultNaN() : Infinity(negative));
    }
    if (b.kind == Kind::kInfinite) {
        return SoftExtended::FromBits(Zero(negative));
    }
    if (b.kind == Kind::kZero) {
        return SoftExtended::FromBits(a.kind == Kind::kZero ? DefaultNaN() : Infinity(negative));
    }
    if (a.kind == Kind::kZero) {
        return SoftExtended::FromBits(Zero(negative));
    }
    // Quotient digits: 64 significant bits, then 64 more for rounding, the
    // last remainder folded into a sticky bit. The first step divides
    // a * 2^64 (or a * 2^63 when a >= b, so the quotient stays below 2^64).
    int exponent = a.exponent - b.exponent + kBias;
    std::uint64_t numeratorHi = a.significand;
    std::uint64_t numeratorLo = 0;
    if (a.significand >= b.significand) {
        numeratorLo = numeratorHi << 63;
        numeratorHi >>= 1;
    } else {
        --exponent;
    }
    std::uint64_t remainder = 0;
    const std::uint64_t hi = DivideWide(numeratorHi, numeratorLo, b.significand, remainder);
    std::uint64_t lo = DivideWide(remainder, 0, b.significand, remainder);
    if (remainder != 0) {
        lo |= 1;
    }
    return SoftExtended::FromBits(RoundAndPack(negative, exponent, hi, lo));
}

SoftExtended SoftExtended::Abs() const
{
    const Unpacked u = UnpackBits(Bits());
    if (u.negative && (u.kind == Kind::kFinite || u.kind == Kind::kInfinite)) {
        return -*this;
    }
    return *this;
}

namespace {

enum class Order { kLess, kEqual, kGreater, kUnordered };

Order Compare(const ExtendedBits& left, const ExtendedBits& right)
{
    const Unpacked a = UnpackBits(left);
    const Unpacked b = UnpackBits(right);
    if (a.kind == Kind::kNaN || b.kind == Kind::kNaN || a.kind == Kind::kUnsupported || b.kind == Kind::kUnsupported) {
        return Order::kUnordered;
    }
    // Signed rank: -inf < negative finite < zero < positive finite < +inf.
    const auto rank = [](const Unpacked& u) {
        const int magnitude = u.kind == Kind::kZero ? 0 : (u.kind == Kind::kFinite ? 1 : 2);
        return u.negative ? -magnitude : magnitude;
    };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb) {
        return ra < rb ? Order::kLess : Order::kGreater;
    }
    if (a.kind != Kind::kFinite) {
        return Order::kEqual;
    }
    if (a.exponent == b.exponent && a.significand == b.significand) {
        return Order::kEqual;
    }
    return MagnitudeLess(a, b) != a.negative ? Order::kLess : Order::kGreater;
}

}  // namespace

bool operator<(SoftExtended a, SoftExtended b) { return Compare(a.Bits(), b.Bits()) == Order::kLess; }

bool operator>=(SoftExtended a, SoftExtended b)
{
    const Order order = Compare(a.Bits(), b.Bits());
    return order == Order::kGreater || order == Order::kEqual;
}

bool operator==(SoftExtended a, SoftExtended b) { return Compare(a.Bits(), b.Bits()) == Order::kEqual; }

int SoftExtended::BinaryExponent() const
{
    if (exponent_ != 0) {
        return int{exponent_} - kBias;
    }
    // Subnormal: value = significand * 2^(-16382-63).
    return 63 - std::countl_zero(significand_) - (kBias - 1) - 63;
}

SoftExtended SoftExtended::RoundToInteger() const
{
    const Unpacked u = UnpackBits(Bits());
    if (u.kind == Kind::kUnsupported) {
        return FromBits(DefaultNaN());
    }
    if (u.kind == Kind::kNaN) {
        return FromBits({negative_, exponent_, significand_ | kQuietBit});
    }
    if (u.kind != Kind::kFinite) {
        return *this;
    }
    // Bits of the significand below the binary point.
    const int fractionBits = kBias + 63 - u.exponent;
    if (fractionBits <= 0) {
        return *this;  // already an integer
    }
    std::uint64_t integer = 0;
    std::uint64_t fraction = 0;  // the fraction, left-aligned, with sticky bit 0
    if (fractionBits >= 64) {
        std::uint64_t hi = u.significand;
        ShiftRightSticky(hi, fraction, fractionBits - 64);
        fraction = hi | (fraction != 0 ? 1 : 0);
    } else {
        integer = u.significand >> fractionBits;
        fraction = u.significand << (64 - fractionBits);
    }
    const bool half = (fraction >> 63) != 0;
    const bool beyond = (fraction << 1) != 0;
    if (half && (beyond || (integer & 1) != 0)) {
        ++integer;  // at most 2^63: fractionBits >= 1
    }
    if (integer == 0) {
        return FromBits(Zero(negative_));
    }
    SoftExtended result = FromUint64(integer);
    result.negative_ = negative_;
    return result;
}

std::uint64_t SoftExtended::ToUint64() const
{
    if (exponent_ < kBias) {
        return 0;
    }
    return significand_ >> (kBias + 63 - exponent_);
}

double SoftExtended::ToDouble() const
{
    const std::uint64_t sign = negative_ ? std::uint64_t{1} << 63 : 0;
    const Unpacked u = UnpackBits(Bits());
    switch (u.kind) {
    case Kind::kZero:
        return std::bit_cast<double>(sign);
    case Kind::kInfinite:
        return std::bit_cast<double>(sign | (kDoubleExponentMask << kDoubleFractionBits));
    case Kind::kUnsupported:
        return std::bit_cast<double>(std::uint64_t{0xFFF8000000000000u});  // the double default NaN
    case Kind::kNaN:
        return std::bit_cast<double>(sign | (kDoubleExponentMask << kDoubleFractionBits) |
                                     ((u.significand >> kDoubleDroppedBits) & kDoubleFractionMask) |
                                     (std::uint64_t{1} << (kDoubleFractionBits - 1)));
    case Kind::kFinite:
        break;
    }
    int exponent = u.exponent - kBias + kDoubleBias;  // biased for the double
    // A subnormal double keeps fewer bits: shift further right by how far
    // the exponent lies below 1.
    const int dropped = kDoubleDroppedBits + (exponent < 1 ? 1 - exponent : 0);
    if (exponent < 1) {
        exponent = 0;
    }
    std::uint64_t hi = u.significand;
    std::uint64_t lo = 0;
    ShiftRightSticky(hi, lo, dropped);
    // hi is the double's significand with its integer bit (if still normal);
    // lo the rest, left-aligned.
    const bool half = (lo >> 63) != 0;
    const bool beyond = (lo << 1) != 0;
    if (half && (beyond || (hi & 1) != 0)) {
        ++hi;
    }
    // A carry out of the 53 bits raises the exponent; for a subnormal the
    // carry into bit 52 is exactly the step to the smallest normal.
    std::uint64_t bits = 0;
    if (exponent == 0) {
        bits = hi;  // bit 52 set here means biased exponent 1
    } else {
        if ((hi >> (kDoubleFractionBits + 1)) != 0) {
            hi >>= 1;
            ++exponent;
        }
        if (exponent >= static_cast<int>(kDoubleExponentMask)) {
            return std::bit_cast<double>(sign | (kDoubleExponentMask << kDoubleFractionBits));
        }
        bits = (std::uint64_t(exponent) << kDoubleFractionBits) | (hi & kDoubleFractionMask);
    }
    return std::bit_cast<double>(sign | bits);
}

}  // namespace csvtotav
