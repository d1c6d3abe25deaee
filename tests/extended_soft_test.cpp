// SoftExtended against fixed expectations everywhere, and bit for bit
// against the x87 itself where the processor has one: every operation on
// random operands weighted toward the hard cases, then ParseDecimal and
// FormatFixed run over both types.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "extended.h"
#include "extended_bits_print.h"
#include "extended_soft.h"
#include "number_text.h"
#include "number_text_impl.h"
#include "power_of_ten_tables.h"
#include "run_failure.h"

#include "x87_available.h"

namespace csvtotav {
namespace {

std::string Hex(const ExtendedBits& bits) { return testing::PrintToString(bits); }

std::string Hex(double value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr std::uint16_t kMaxFinite = 0x7FFE;

ExtendedBits Bits(bool negative, std::uint16_t exponent, std::uint64_t significand)
{
    return {negative, exponent, significand};
}

SoftExtended Soft(const ExtendedBits& bits) { return SoftExtended::FromBits(bits); }

// ---- Fixed rows: run on every platform ----

struct BinaryRow {
    const char* name;
    char op;
    ExtendedBits a;
    ExtendedBits b;
    ExtendedBits expected;
};

SoftExtended Apply(char op, SoftExtended a, SoftExtended b)
{
    switch (op) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case '*':
        return a * b;
    default:
        return a / b;
    }
}

TEST(SoftExtendedTest, RoundsTiesToEvenAndSubnormalsOnce)
{
    const ExtendedBits one = Bits(false, 16383, kTop);
    const ExtendedBits half = Bits(false, 16382, kTop);
    const ExtendedBits two63 = Bits(false, 16383 + 63, kTop);  // 2^63: one unit in the last place is 1
    const ExtendedBits minNormal = Bits(false, 1, kTop);
    const ExtendedBits minSubnormal = Bits(false, 0, 1);
    const ExtendedBits maxFinite = Bits(false, kMaxFinite, kAllOnes);
    // Half a unit in the last place of maxFinite: 2^16383 * 2^-64.
    const ExtendedBits halfUlpOfMax = Bits(false, kMaxFinite - 64, kTop);
    const BinaryRow rows[] = {
        // clang-format off
        {"tie, even below",             '+', two63,                    half,         two63},
        {"tie, odd rounds up",          '+', Bits(false, 16446, kTop | 1), half,     Bits(false, 16446, kTop | 2)},
        {"just above a tie",            '+', two63, Bits(false, 16382, kTop | 1),     Bits(false, 16446, kTop | 1)},
        {"carry out renormalizes",      '+', Bits(false, 16446, kAllOnes), half,      Bits(false, 16447, kTop)},
        {"cancellation is exact",       '-', Bits(false, 16383, kTop | 1), one,       Bits(false, 16383 - 63, kTop)},
        {"x - x is +0",                 '-', Bits(true, 200, kTop | 5), Bits(true, 200, kTop | 5), Bits(false, 0, 0)},
        {"-0 + -0 is -0",               '+', Bits(true, 0, 0),         Bits(true, 0, 0), Bits(true, 0, 0)},
        {"min normal / 2 is exact",     '*', minNormal,                half,         Bits(false, 0, kTop >> 1)},
        {"min subnormal / 2: tie to 0", '*', minSubnormal,             half,         Bits(false, 0, 0)},
        {"3 min subnormal / 2: tie up", '/', Bits(false, 0, 3),        Bits(false, 16384, kTop), Bits(false, 0, 2)},
        {"max subnormal + min sub",     '+', Bits(false, 0, kTop - 1), minSubnormal, minNormal},
        {"min normal - min sub",        '-', minNormal,                minSubnormal, Bits(false, 0, kTop - 1)},
        // clang-format on
        // The exact product lies half a subnormal step below the smallest
        // normal, a tie between an odd subnormal and the even normal.
        // clang-format off
        {"subnormal ties to normal",    '*', Bits(false, 16382, kAllOnes), minNormal, minNormal},
        {"max * 1",                     '*', maxFinite,                one,          maxFinite},
        {"max + half ulp: odd, up",     '+', maxFinite,                halfUlpOfMax, Bits(false, 0x7FFF, kTop)},
        {"max * 2 overflows",           '*', Bits(true, kMaxFinite, kTop), Bits(false, 16384, kTop), Bits(true, 0x7FFF, kTop)},
        {"1 / 0",                       '/', one,                      Bits(true, 0, 0), Bits(true, 0x7FFF, kTop)},
        {"inf - inf: default NaN",      '-', Bits(false, 0x7FFF, kTop), Bits(false, 0x7FFF, kTop), Bits(true, 0x7FFF, kTop | (kTop >> 1))},
        {"0 / 0: default NaN",          '/', Bits(false, 0, 0),        Bits(false, 0, 0), Bits(true, 0x7FFF, kTop | (kTop >> 1))},
        {"inf * 0: default NaN",        '*', Bits(false, 0x7FFF, kTop), Bits(true, 0, 0), Bits(true, 0x7FFF, kTop | (kTop >> 1))},
        // Just above a tie once shifted n < 64 bits to the subnormal scale:
        // below the round bit only bits shifted out are set, so only the
        // sticky bit rounds up, to the odd neighbour. The products are
        // (2^63 + 1)(2^63 + 2^(n-1) - 1) = 2^126 + 2^(62+n) + 2^(n-1) - 1; the
        // quotients have the 64 bits 2^64 - 2^(n+1) + 2^(n-1) and 2^(n-1) over
        // the divisor's significand after them. Results as the x87 gives them.
        {"product, n = 2",   '*', Bits(false, 8192, kTop | 1),            Bits(false, 8190, kTop | 1),            Bits(false, 0, 0x2000000000000001)},
        {"product, n = 62",  '*', Bits(false, 8192, kTop | 1),            Bits(false, 8130, 0x9FFFFFFFFFFFFFFF),  Bits(false, 0, 3)},
        {"quotient, n = 2",  '/', Bits(false, 100, 0xAAAAAAAAAAAAAAA7),   Bits(false, 16483, 0xAAAAAAAAAAAAAAAB), Bits(false, 0, 0x3FFFFFFFFFFFFFFF)},
        {"quotient, n = 40", '/', Bits(false, 100, 0xFFFFFE7FFEAAAAAD),   Bits(false, 16521, 0xFFFFFFFFFEAAAAAB), Bits(false, 0, 0xFFFFFF)},
        {"quotient, n = 62", '/', Bits(false, 100, 0x9FFFFFFFFFFFFFFD),   Bits(false, 16543, 0xFFFFFFFFFFFFFFFB), Bits(false, 0, 3)},
        // clang-format on
    };
    for (const BinaryRow& row : rows) {
        SCOPED_TRACE(row.name);
        const ExtendedBits got = Apply(row.op, Soft(row.a), Soft(row.b)).Bits();
        EXPECT_EQ(Hex(got), Hex(row.expected));
    }
}

TEST(SoftExtendedTest, NarrowsToDoubleTiesToEvenWithSubnormals)
{
    struct Row {
        const char* name;
        ExtendedBits value;
        std::uint64_t expected;
    };
    const Row rows[] = {
        // clang-format off
        {"1 + 2^-53: tie, even",        Bits(false, 16383, kTop | (1u << 10)),        0x3FF0000000000000u},
        {"1 + 3 * 2^-53: tie, odd",     Bits(false, 16383, kTop | (3u << 10)),        0x3FF0000000000002u},
        {"1 + 2^-53 + 2^-63",           Bits(false, 16383, kTop | (1u << 10) | 1),    0x3FF0000000000001u},
        {"2^-1075: tie to zero",        Bits(false, 16383 - 1075, kTop),              0x0000000000000000u},
        {"just above 2^-1075",          Bits(true, 16383 - 1075, kTop | 1),           0x8000000000000001u},
        // clang-format on
        {"3 * 2^-1075: tie up to even", Bits(false, 16383 - 1074, kTop | (kTop >> 1)), 0x0000000000000002u},
        // 2^-1022 - 2^-1075 is halfway between the largest subnormal and the
        // smallest normal, and ties to the even one: the normal.
        // clang-format off
        {"max subnormal + half ulp",    Bits(false, 16383 - 1023, kAllOnes << 10),    0x0010000000000000u},
        {"2^1024 - 2^970: overflows",   Bits(false, 16383 + 1023, kAllOnes << 10),    0x7FF0000000000000u},
        {"just below",                  Bits(false, 16383 + 1023, (kAllOnes << 10) - 1), 0x7FEFFFFFFFFFFFFFu},
        {"far below the doubles",       Bits(false, 1, kTop),                         0x0000000000000000u},
        {"negative zero",               Bits(true, 0, 0),                             0x8000000000000000u},
        // clang-format on
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Hex(Soft(row.value).ToDouble()), Hex(std::bit_cast<double>(row.expected)));
    }
}

TEST(SoftExtendedTest, RoundsToIntegerTiesToEven)
{
    struct Row {
        std::uint64_t twiceValue;  // the value is twiceValue / 2
        bool negative;
        std::uint64_t expected;
    };
    const Row rows[] = {
        {1, false, 0}, {3, false, 2}, {5, true, 2}, {7, false, 4}, {2, false, 1}, {kAllOnes, false, kTop},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.twiceValue);
        SoftExtended value = SoftExtended::FromUint64(row.twiceValue) / SoftExtended::FromUint64(2);
        if (row.negative) {
            value = -value;
        }
        const SoftExtended rounded = value.RoundToInteger();
        EXPECT_EQ(rounded.IsNegative(), row.negative);
        EXPECT_EQ(rounded.Abs().ToUint64(), row.expected);
    }
    // A magnitude below one half keeps its sign as a zero.
    EXPECT_EQ(Hex(Soft(Bits(true, 16381, kAllOnes)).RoundToInteger().Bits()), Hex(Bits(true, 0, 0)));
}

// Every power-of-ten table entry, rebuilt by the software type from exact
// integers: 10^k = 5^k * 2^k, 5^k < 2^64 for k <= 27; beyond, one rounding.
TEST(SoftExtendedTest, ReproducesTheExactPowersOfTen)
{
    SoftExtended power = SoftExtended::FromUint64(1);
    for (int k = 0; k <= 27; ++k) {
        SCOPED_TRACE(k);
        const PowerOfTenEntry& entry = kPowersOfTenA[static_cast<std::size_t>(k)];
        EXPECT_EQ(Hex(power.Bits()),
                  Hex(Bits(false, static_cast<std::uint16_t>(entry.exponent + 16383), entry.significand)));
        power = power * SoftExtended::FromUint64(10);
    }
}

// ---- Differential sweep against the hardware ----

#if CSVTOTAV_TEST_HAS_X87

// Random operands, most of them chosen where rounding is hard.
class OperandSource {
public:
    explicit OperandSource(std::uint64_t seed)
        : random_(seed)
    {
    }

    std::uint64_t Next() { return random_(); }
    int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

    // Significands: uniform, few bits set, runs of ones, or a tie pattern.
    std::uint64_t Significand()
    {
        switch (Below(6)) {
        case 0:
        case 1:
            return kTop | Next();
        case 2: {  // a few bits
            std::uint64_t s = kTop;
            for (int n = Below(4); n > 0; --n) {
                s |= std::uint64_t{1} << Below(64);
            }
            return s;
        }
        case 3:
            return kAllOnes << Below(64);  // runs of ones (kTop included)
        case 4:
            return kAllOnes >> Below(2) | kTop;
        default: {  // exact small integers and powers of ten, left-aligned
            const std::uint64_t integer = Below(2) ? 1 + Next() % 1000 : kPowersOfTenA[Below(28)].significand;
            return integer << std::countl_zero(integer);
        }
        }
    }

    // A biased exponent: anywhere, near the subnormal edge, near overflow,
    // or near one.
    std::uint16_t Exponent()
    {
        switch (Below(5)) {
        case 0:
            return static_cast<std::uint16_t>(1 + Below(kMaxFinite));
        case 1:
            return static_cast<std::uint16_t>(Below(70));
        case 2:
            return static_cast<std::uint16_t>(kMaxFinite - Below(70));
        default:
            return static_cast<std::uint16_t>(16383 - 80 + Below(160));
        }
    }

    ExtendedBits Finite()
    {
        const bool negative = Below(2) == 0;
        const std::uint16_t exponent = Exponent();
        std::uint64_t significand = Significand();
        if (exponent == 0) {
            significand >>= 1 + Below(63);  // subnormal, or zero
        }
        return {negative, exponent, significand};
    }

    ExtendedBits Any()
    {
        switch (Below(40)) {
        case 0:
            return {Below(2) == 0, 0, 0};
        case 1:
            return {Below(2) == 0, 0x7FFF, kTop};
        default:
            return Finite();
        }
    }

    // A second operand near the first: its exponent a small distance away
    // (so sums cancel or tie) or with the exponent that puts a product or
    // quotient at the subnormal edge or at overflow.
    ExtendedBits Partner(const ExtendedBits& a, char op)
    {
        ExtendedBits b = Finite();
        const int e = a.exponent;
        int target = b.exponent;
        switch (Below(4)) {
        case 0:
        case 1:
            if (op == '+' || op == '-') {
                target = e - 70 + Below(141);
                if (Below(3) == 0) {
                    b.significand = a.significand ^ (std::uint64_t{1} << Below(64));
                }
            } else if (op == '*') {
                // Product exponent about e + target - 16383: aim at -70 ... 3.
                target = 16383 - e - 70 + Below(74);
            } else {
                // Quotient exponent about e - target + 16383: aim at -70 ... 3.
                target = e + 16383 + 70 - Below(74);
            }
            break;
        case 2:
            if (op == '*') {
                target = 16383 + kMaxFinite - e - 2 + Below(4);
            } else if (op == '/') {
                target = e + 16383 - kMaxFinite - 2 + Below(4);
            }
            break;
        default:
            return Any();
        }
        if (target < 0 || target > kMaxFinite) {
            return b;
        }
        b.exponent = static_cast<std::uint16_t>(target);
        if (target == 0) {
            b.significand >>= 1;
        } else {
            b.significand |= kTop;
        }
        return b;
    }

private:
    std::mt19937_64 random_;
};

X87Extended Hard(const ExtendedBits& bits) { return X87Extended::FromBits(bits); }

X87Extended Apply(char op, X87Extended a, X87Extended b)
{
    switch (op) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case '*':
        return a * b;
    default:
        return a / b;
    }
}

constexpr int kBinaryCases = 120000;
constexpr int kUnaryCases = 60000;

class SoftAgainstX87Test : public ::testing::Test {
protected:
    X87PrecisionScope precision_;
    OperandSource source_{0x5EED0F80u};
};

TEST_F(SoftAgainstX87Test, ArithmeticIsBitIdentical)
{
    for (const char op : {'+', '-', '*', '/'}) {
        int mismatches = 0;
        for (int i = 0; i < kBinaryCases && mismatches < 10; ++i) {
            const ExtendedBits a = source_.Any();
            const ExtendedBits b = source_.Partner(a, op);
            const ExtendedBits expected = Apply(op, Hard(a), Hard(b)).Bits();
            const ExtendedBits got = Apply(op, Soft(a), Soft(b)).Bits();
            if (!(got == expected)) {
                ++mismatches;
                ADD_FAILURE() << Hex(a) << ' ' << op << ' ' << Hex(b) << ": x87 " << Hex(expected) << ", soft "
                              << Hex(got);
            }
        }
    }
}

TEST_F(SoftAgainstX87Test, ComparisonsSignsAndExponentsAgree)
{
    int mismatches = 0;
    for (int i = 0; i < kUnaryCases && mismatches < 10; ++i) {
        const ExtendedBits a = source_.Any();
        const ExtendedBits b = source_.Below(4) == 0 ? a : source_.Partner(a, '+');
        const X87Extended ha = Hard(a);
        const X87Extended hb = Hard(b);
        const SoftExtended sa = Soft(a);
        const SoftExtended sb = Soft(b);
        const bool same = (ha < hb) == (sa < sb) && (ha >= hb) == (sa >= sb) && (ha == hb) == (sa == sb) &&
                          ha.IsZero() == sa.IsZero() && ha.IsInfinite() == sa.IsInfinite() &&
                          ha.IsNegative() == sa.IsNegative() && (-ha).Bits() == (-sa).Bits() &&
                          ha.Abs().Bits() == sa.Abs().Bits() &&
                          (ha.IsZero() || ha.IsInfinite() || ha.BinaryExponent() == sa.BinaryExponent());
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << Hex(a) << " vs " << Hex(b);
        }
    }
}

TEST_F(SoftAgainstX87Test, RoundToIntegerAndToUint64AreBitIdentical)
{
    int mismatches = 0;
    for (int i = 0; i < kUnaryCases && mismatches < 10; ++i) {
        ExtendedBits a = source_.Any();
        if (source_.Below(2) == 0) {
            // Around the binary point: halves, and up to 2^64.
            a.exponent = static_cast<std::uint16_t>(16383 - 3 + source_.Below(68));
            a.significand |= kTop;
        }
        const X87Extended hard = Hard(a).RoundToInteger();
        const SoftExtended soft = Soft(a).RoundToInteger();
        bool same = hard.Bits() == soft.Bits();
        if (same && !hard.IsNegative() && !hard.IsInfinite() && a.exponent < 16383 + 64) {
            same = hard.ToUint64() == soft.ToUint64();
        }
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << "round " << Hex(a) << ": x87 " << Hex(hard.Bits()) << ", soft " << Hex(soft.Bits());
        }
    }
}

TEST_F(SoftAgainstX87Test, ConversionsAreBitIdentical)
{
    int mismatches = 0;
    for (int i = 0; i < kUnaryCases && mismatches < 10; ++i) {
        // To double: exponents across the double range and past both ends,
        // with the 11 dropped bits often exactly a tie.
        ExtendedBits a = source_.Any();
        if (source_.Below(4) != 0) {
            a.exponent = static_cast<std::uint16_t>(16383 - 1140 + source_.Below(1140 + 1030));
            a.significand |= kTop;
            if (source_.Below(3) == 0) {
                a.significand = (a.significand & ~std::uint64_t{0x7FF}) | 0x400;
            }
        }
        const double hard = Hard(a).ToDouble();
        const double soft = Soft(a).ToDouble();
        if (std::bit_cast<std::uint64_t>(hard) != std::bit_cast<std::uint64_t>(soft)) {
            ++mismatches;
            ADD_FAILURE() << "to double " << Hex(a) << ": x87 " << Hex(hard) << ", soft " << Hex(soft);
        }

        // From double: every class of double, subnormals included.
        std::uint64_t raw = source_.Next();
        if (source_.Below(4) == 0) {
            raw &= 0x800FFFFFFFFFFFFFu >> source_.Below(53);  // subnormal or zero
        } else if (source_.Below(16) == 0) {
            raw |= 0x7FF0000000000000u;  // infinity or NaN
        }
        const double d = std::bit_cast<double>(raw);
        if (!(X87Extended::FromDouble(d).Bits() == SoftExtended::FromDouble(d).Bits())) {
            ++mismatches;
            ADD_FAILURE() << "from double " << Hex(d) << ": x87 " << Hex(X87Extended::FromDouble(d).Bits()) << ", soft "
                          << Hex(SoftExtended::FromDouble(d).Bits());
        }

        const std::uint64_t integer = source_.Next() >> source_.Below(64);
        if (!(X87Extended::FromUint64(integer).Bits() == SoftExtended::FromUint64(integer).Bits())) {
            ++mismatches;
            ADD_FAILURE() << "from integer " << integer;
        }
    }
}

// ---- ParseDecimal and FormatFixed over both types ----

using HardText = NumberText<X87Extended, X87PrecisionScope>;
using SoftText = NumberText<SoftExtended, SoftPrecisionScope>;

// The bits a parse gives, or the message it fails with.
template <typename Text>
std::string ParseOutcome(const std::string& text)
{
    try {
        return Hex(Text::ParseDecimal(text).Bits());
    } catch (const RunFailure& failure) {
        return failure.what();
    }
}

class SeparatorRestorer {
public:
    SeparatorRestorer()
        : saved_(DecimalSeparator())
    {
    }
    ~SeparatorRestorer() { SetDecimalSeparator(saved_); }

private:
    char saved_;
};

class TextSource {
public:
    explicit TextSource(std::uint64_t seed)
        : random_(seed)
    {
    }

    int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

    std::string Digits(int count)
    {
        std::string digits;
        for (int i = 0; i < count; ++i) {
            // Runs of zeros and nines weigh the carries and exact values.
            const int kind = Below(8);
            digits += kind == 0 ? '0' : kind == 1 ? '9' : static_cast<char>('0' + Below(10));
        }
        return digits;
    }

    // A number text: long or short digit strings, the separator anywhere,
    // an exponent near the ends of the extended range, and now and then a
    // defect (the other separator, a stray character, a too long exponent).
    std::string Text(char separator)
    {
        std::string text;
        if (Below(8) == 0) {
            text += std::string(static_cast<std::size_t>(Below(3)), ' ');
        }
        if (Below(3) == 0) {
            text += Below(2) ? '-' : '+';
        }
        const int length = Below(10) == 0 ? 20 + Below(60) : 1 + Below(22);
        std::string digits = Digits(length);
        if (Below(3) != 0) {
            digits.insert(static_cast<std::size_t>(Below(length + 1)), 1, separator);
        }
        text += digits;
        if (Below(3) != 0) {
            text += Below(2) ? 'e' : 'E';
            const int sign = Below(3);
            if (sign != 0) {
                text += sign == 1 ? '-' : '+';
            }
            int exponent = 0;
            switch (Below(5)) {
            case 0:
                exponent = 4999 - Below(100);
                break;
            case 1:
                exponent = 4932 - 30 + Below(60);
                break;
            case 2:
                exponent = 4950 - 25 + Below(50);
                break;
            case 3:
                exponent = 300 + Below(30);
                break;
            default:
                exponent = Below(5000);
                break;
            }
            if (Below(10) == 0) {
                text += '0';
            }
            text += std::to_string(Below(40) == 0 ? exponent + 5000 : exponent);
        }
        switch (Below(30)) {
        case 0:
            text.insert(static_cast<std::size_t>(Below(static_cast<int>(text.size()) + 1)), 1,
                        separator == '.' ? ',' : '.');
            break;
        case 1:
            text.insert(static_cast<std::size_t>(Below(static_cast<int>(text.size()) + 1)), 1, "x\t 5e-+"[Below(7)]);
            break;
        default:
            break;
        }
        return text;
    }

private:
    std::mt19937_64 random_;
};

constexpr int kParseCases = 40000;
constexpr int kLongDigitCases = 40;
constexpr int kFormatCases = 60000;

TEST_F(SoftAgainstX87Test, ParseDecimalIsBitIdentical)
{
    SeparatorRestorer restore;
    TextSource texts(0xD1617u);
    int mismatches = 0;
    for (const char separator : {'.', ','}) {
        SetDecimalSeparator(separator);
        for (int i = 0; i < kParseCases && mismatches < 10; ++i) {
            const std::string text = texts.Text(separator);
            const std::string hard = ParseOutcome<HardText>(text);
            const std::string soft = ParseOutcome<SoftText>(text);
            if (hard != soft) {
                ++mismatches;
                ADD_FAILURE() << "'" << text << "': x87 " << hard << ", soft " << soft;
            }
        }
        // Digit strings long enough to carry the accumulator to the top of
        // the range and past it, with the separator late or early.
        for (int i = 0; i < kLongDigitCases && mismatches < 10; ++i) {
            std::string text = "1";
            text += texts.Digits(4900 + texts.Below(60));
            if (i % 2 == 0) {
                text.insert(static_cast<std::size_t>(texts.Below(static_cast<int>(text.size()))), 1, separator);
            }
            if (i % 3 == 0) {
                text += "e-";
                text += std::to_string(4900 + texts.Below(100));
            }
            const std::string hard = ParseOutcome<HardText>(text);
            const std::string soft = ParseOutcome<SoftText>(text);
            if (hard != soft) {
                ++mismatches;
                ADD_FAILURE() << "long text of " << text.size() << " characters: x87 " << hard << ", soft " << soft;
            }
        }
    }
}

TEST_F(SoftAgainstX87Test, FormatFixedIsCharacterIdentical)
{
    SeparatorRestorer restore;
    int mismatches = 0;
    for (int i = 0; i < kFormatCases && mismatches < 10; ++i) {
        SetDecimalSeparator(i % 2 == 0 ? '.' : ',');
        ExtendedBits a = source_.Finite();
        switch (source_.Below(3)) {
        case 0: {
            // The corner numbers: a sum of two doubles in extended, around
            // the rounding positions (1e-5 ... 1e17).
            const int scale = source_.Below(23) - 6;
            const double x = std::bit_cast<double>(source_.Next() >> 12 | 0x3FF0000000000000u) *
                             HardText::NarrowToDouble(HardText::ScaleByPowerOfTen(X87Extended::FromUint64(1), scale));
            const double h = std::bit_cast<double>(source_.Next() >> 12 | 0x3FE0000000000000u);
            a = (X87Extended::FromDouble(x) + X87Extended::FromDouble(source_.Below(2) ? h : -h)).Bits();
            break;
        }
        case 1:
            a.exponent = static_cast<std::uint16_t>(16383 - 20 + source_.Below(80));
            a.significand |= kTop;
            break;
        default:
            break;
        }
        const std::string hard = HardText::FormatFixed(Hard(a));
        const std::string soft = SoftText::FormatFixed(Soft(a));
        if (hard != soft) {
            ++mismatches;
            ADD_FAILURE() << Hex(a) << ": x87 \"" << hard << "\", soft \"" << soft << '"';
        }
    }
}

#else

TEST(SoftAgainstX87Test, NeedsTheX87)
{
    GTEST_SKIP() << "no x87 80-bit long double here: the differential sweep has nothing to compare against";
}

#endif

}  // namespace
}  // namespace csvtotav
