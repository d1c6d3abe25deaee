// The shortcuts against the step-by-step definitions: fixed-seed sweeps over
// the texts and values a run meets, and over the edges of each shortcut's
// range, compared bit for bit and byte for byte.

#include "fast_number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "box_line_by_definition.h"
#include "box_script.h"
#include "number_text.h"
#include "run_failure.h"
#include "separator_sweep.h"
#include "test_files.h"

namespace csvtotav {
namespace {

using SeparatorScope = test::SeparatorGuard;

std::uint64_t BitsOf(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The step-by-step result: the double's bits, or the failure's message.
std::string Reference(const std::string& text)
{
    try {
        return std::to_string(BitsOf(NarrowToDouble(ParseDecimal(text))));
    } catch (const RunFailure& failure) {
        return failure.what();
    }
}

std::string Shortcut(const std::string& text)
{
    try {
        return std::to_string(BitsOf(ParseCoordinate(text)));
    } catch (const RunFailure& failure) {
        return failure.what();
    }
}

std::string FormatShortcut(Extended value)
{
    char text[kFormatFixedMaxLength];
    return std::string(text, FormatFixedInto(text, value));
}

// Every separator byte, "." and "," the most; the separator's byte is in
// the seed, so each byte meets texts of its own.
TEST(ParseCoordinate, SweepMatchesParseDecimalThenNarrowToDouble)
{
    for (const auto& [separator, cases] : test::SeparatorSweep(200000, 10000, 500)) {
        SeparatorScope scope(separator);
        const int byte = static_cast<unsigned char>(separator);
        std::mt19937_64 random(20261215 + byte);
        int taken = 0;
        for (int i = 0; i < cases; ++i) {
            const std::string text = test::RandomNumberText(random, separator);
            ASSERT_EQ(Shortcut(text), Reference(text))
                << "separator byte " << byte << ", text " << testing::PrintToString(text);
            taken += text.find_first_of(" ex") == std::string::npos ? 1 : 0;
        }
        if (separator == '.' || separator == ',') {
            EXPECT_GT(taken, cases / 2);  // most texts are of the shortcut's shape
        }
    }
}

TEST(ParseCoordinate, EdgesOfTheShortcut)
{
    SeparatorScope scope('.');
    const char* texts[] = {
        "0", "-0", "-0.0", ".", "-.", "+", "", "5.", ".5", "40.48663539",
        "9999999999999999999",    // 19 digits, the most the shortcut takes
        "18446744073709551615",   // 2^64 - 1: 20 digits, the step-by-step way
        "18446744073709551616",   // 2^64, where the accumulator first rounds
        "99999999999999999999",   // 20 nines
        "0.0000000000000000001",  // 19 fraction digits
        "1.000000000000000000",   // 19 digits with trailing zeros
        "1..2", "1.2.", "--1", "+-1", "1,5", "0x10",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        EXPECT_EQ(Shortcut(text), Reference(text));
    }
}

// Separators that mean something else to the grammar; the step-by-step
// reading decides each of these.
TEST(ParseCoordinate, SeparatorsWithAnotherRole)
{
    struct Row {
        char separator;
        std::string text;
        const char* value;  // written with "."
    };
    const Row rows[] = {
        {' ', " 1", "1"},                              // skipped first, not read as " 1" = 0.1
        {' ', "-1 5", "-1.5"},
        {'\0', std::string("1\0" "5", 3), "1"},        // the text ends at the NUL
        {'e', "1e5", "1.5"},                           // the separator comes before the exponent
        {'5', "15", "15"},                             // digits come first
        {'-', "1-5", "1.5"},
        {'-', "-1", "-1"},
        {'\r', "5\r9", "5.9"},                         // a text on its own keeps its CR
    };
    for (const Row& row : rows) {
        SeparatorScope scope(row.separator);
        SCOPED_TRACE(testing::Message() << "separator byte " << int{static_cast<unsigned char>(row.separator)}
                                        << ", text " << testing::PrintToString(row.text));
        const std::string expected = [&] {
            SeparatorScope point('.');
            return Reference(row.value);
        }();
        EXPECT_EQ(Reference(row.text), expected);
        EXPECT_EQ(Shortcut(row.text), expected);
    }
}

// A random extended value: every exponent of the range, subnormals and
// zeros included, and random significand bits.
Extended RandomExtended(std::mt19937_64& random)
{
    const std::uint64_t bits = random();
    ExtendedBits fields;
    fields.negative = bits & 1;
    fields.exponent = static_cast<std::uint16_t>((bits >> 1) % 0x7FFF);  // 0x7FFF: infinities, not formatted
    fields.significand = random();
    if (fields.exponent != 0) {
        fields.significand |= std::uint64_t{1} << 63;  // normal: the integer bit is set
    } else {
        fields.significand &= ~(std::uint64_t{1} << 63);
    }
    return Extended::FromBits(fields);
}

// Output is bytes: a separator that is a digit, "-" or "E" is written where
// it stands and nothing reads it back. Every byte is still tried.
TEST(FormatFixedInto, SweepMatchesFormatFixed)
{
    for (const auto& [separator, cases] : test::SeparatorSweep(200000, 2000, 200)) {
        SeparatorScope scope(separator);
        std::mt19937_64 random(4);
        std::uniform_real_distribution<double> coordinate(-1e6, 1e6);
        std::uniform_int_distribution<int> exponent(-30, 40);
        for (int i = 0; i < cases; ++i) {
            // Corners as a run forms them, over values of every size, and
            // over coordinates with few decimals (half-way digits abound).
            const double scale = std::ldexp(1.0, exponent(random));
            const double x = i % 2 ? coordinate(random) * scale : std::round(coordinate(random) * 1e5) / 1e5;
            const double h = i % 3 ? 5.0 : coordinate(random) * scale;
            const Extended corners[] = {
                Extended::FromDouble(x) - Extended::FromDouble(h),
                Extended::FromDouble(x) + Extended::FromDouble(h),
                RandomExtended(random),
            };
            for (const Extended& value : corners) {
                ASSERT_EQ(FormatShortcut(value), FormatFixed(value))
                    << "separator byte " << int{static_cast<unsigned char>(separator)} << ", x " << x << " h " << h;
            }
        }
    }
}

TEST(FormatFixedInto, EdgesOfTheShortcut)
{
    SeparatorScope scope('.');
    const double values[] = {
        0.0, -0.0, 0.1, 0.09999999999999999, 1e-5, 5e-6, 4.9999999999999996e-6, 0.999996, 9.999995,
        2.000005, 1.000005, 123456789012.345678, 1234567890123456.75, 9999999999999999.0, 1e16, 1e17,
        1e18, 1e19, 1e20, 12345678901234567.0, -1.5e20, 1.7976931348623157e308, 4.9406564584124654e-324,
    };
    for (const double value : values) {
        for (const double signed_value : {value, -value}) {
            SCOPED_TRACE(testing::Message() << signed_value);
            const Extended extended = Extended::FromDouble(signed_value);
            EXPECT_EQ(FormatShortcut(extended), FormatFixed(extended));
        }
    }
    // 9999999999999998 + 1.5 carries into the exponent form.
    const Extended carried = Extended::FromDouble(9999999999999998.0) + Extended::FromDouble(1.5);
    EXPECT_EQ(FormatShortcut(carried), "1E16");
}

// A finite double of any scale: typical coordinates, values a few binary orders
// apart (near and beyond the 2^60 the integer sum takes), subnormals,
// zeros and exact decimals with few digits.
double RandomCoordinate(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    switch (random() % 8) {
    case 0: return std::ldexp(unit(random), static_cast<int>(random() % 2100) - 1100);
    case 1: return std::ldexp(unit(random), static_cast<int>(random() % 140) - 70);
    case 2: return std::round(unit(random) * 1e11) / 1e5;
    case 3: return static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000);
    case 4: return unit(random) * 4.9406564584124654e-324 * 1000;
    case 5: return 0.0;
    default: return unit(random) * 1e6;
    }
}

std::string ShortcutBoxLine(double x, double y, double h)
{
    char line[kBoxLineMaxLength];
    return std::string(line, FormatBoxLineInto(line, x, y, h));
}

TEST(FormatBoxLineInto, MatchesTheLineOfFourFormatFixed)
{
    for (const auto& [separator, cases] : test::SeparatorSweep(100000, 1000, 100)) {
        SeparatorScope scope(separator);
        std::mt19937_64 random(7);
        for (int i = 0; i < cases; ++i) {
            const double x = RandomCoordinate(random);
            const double y = i % 5 == 0 ? -x : RandomCoordinate(random);
            double h = i % 3 == 0 ? 5.0 : RandomCoordinate(random);
            if (i % 7 == 0) {
                h = x;  // an exact zero corner
            }
            ASSERT_EQ(ShortcutBoxLine(x, y, h), test::BoxLineByDefinition(x, y, h))
                << "separator byte " << int{static_cast<unsigned char>(separator)} << ", " << std::hexfloat << x
                << ' ' << y << ' ' << h;
        }
    }
}

// Corners whose fifth decimal is decided by a digit 5 and what follows it:
// coordinates read from texts with a sixth decimal 5 (the double lies a
// hair above or below the tie, and now and then the 18-digit rounding
// lands on it), texts a few units of the last place either side of a tie,
// exact binary ties (multiples of 1/64), and operands at the 2^30 limit of
// the fixed-point corners.
TEST(FormatBoxLineInto, CornersNearATieAtTheFifthDecimal)
{
    SeparatorScope scope('.');
    std::mt19937_64 random(15);
    const auto text = [&](int wholeDigits, const char* tail) {
        std::uint64_t bound = 1;
        for (int k = 0; k < wholeDigits; ++k) {
            bound *= 10;
        }
        const std::uint64_t whole = random() % bound;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s%llu.%05llu%s", random() % 2 ? "-" : "",
                      static_cast<unsigned long long>(whole), static_cast<unsigned long long>(random() % 100000), tail);
        return ParseCoordinate(buffer);
    };
    const char* tails[] = {"5", "50000001", "49999999", "500000000001", "499999999999", "4999999999999"};
    for (int i = 0; i < 300000; ++i) {
        const int wholeDigits = static_cast<int>(random() % 10);
        const double x = text(wholeDigits, tails[random() % std::size(tails)]);
        double y = std::ldexp(static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000), -6);
        double h = 5.0;
        switch (i % 4) {
        case 0: h = text(static_cast<int>(random() % 4), "5"); break;
        case 1: h = std::ldexp(static_cast<double>(random() % 4096), -6); break;
        case 2: y = text(wholeDigits, ""); break;
        default: break;
        }
        ASSERT_EQ(ShortcutBoxLine(x, y, h), test::BoxLineByDefinition(x, y, h))
            << std::hexfloat << x << ' ' << y << ' ' << h;
    }
    const double limit = std::ldexp(1.0, 30);
    for (const double edge : {limit, std::nextafter(limit, 0.0), limit - 0.5, limit - 0.000005}) {
        for (const double h : {5.0, edge, std::nextafter(limit, 0.0), 0.0000049}) {
            SCOPED_TRACE(testing::Message() << std::hexfloat << edge << ' ' << h);
            EXPECT_EQ(ShortcutBoxLine(edge, -edge, h), test::BoxLineByDefinition(edge, -edge, h));
        }
    }
}

std::string Fields(const ExtendedBits& bits)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d %04x %016llx", bits.negative ? 1 : 0, unsigned{bits.exponent},
                  static_cast<unsigned long long>(bits.significand));
    return text;
}

TEST(SumOfDoubles, RoundsAsTheExtendedAddition)
{
    // Ties are made on purpose: a y whose lowest set bit lies 64 places
    // below x's top makes an exact sum that is a tie at 64 bits (where the
    // sum keeps x's top); one place either side gives its neighbours.
    std::mt19937_64 random(11);
    int compared = 0;
    for (int i = 0; i < 400000; ++i) {
        const double x = RandomCoordinate(random);
        double y = RandomCoordinate(random);
        if (i % 2 == 0 && x != 0) {
            const int top = std::ilogb(x);
            const int width = 1 + static_cast<int>(random() % 53);
            const double odd = static_cast<double>((random() >> (64 - width)) | 1u);
            y = std::ldexp(random() % 2 ? odd : -odd, top - 64 + static_cast<int>(random() % 3) - 1);
        }
        ExtendedBits sum;
        if (!SumOfDoubles(x, y, sum)) {
            continue;
        }
        const Extended reference = Extended::FromDouble(x) + Extended::FromDouble(y);
        ExtendedBits expected = reference.Bits();
        if (reference.IsZero()) {
            expected = {};  // the sign of an exact zero is never written
        }
        ASSERT_EQ(Fields(expected), Fields(sum)) << std::hexfloat << x << " + " << y;
        ++compared;
    }
    EXPECT_GT(compared, 300000);
}

TEST(ScaleToEighteenDigits, RoundsTwiceAsTheDefinition)
{
    // Significands with runs of trailing zeros put the product's lowest set
    // bit at every place, the half-way place of the 64-bit rounding included.
    std::mt19937_64 random(12);
    int compared = 0;
    for (int i = 0; i < 400000; ++i) {
        const int zeros = static_cast<int>(random() % 64);
        const std::uint64_t significand = ((random() | 1u) << zeros) | (std::uint64_t{1} << 63);
        const int exponent = static_cast<int>(random() % 130) - 66;
        const ExtendedBits value{false, static_cast<std::uint16_t>(exponent + 16383), significand};
        std::uint64_t integer = 0;
        int decimalExponent = 0;
        if (!ScaleToEighteenDigits(value, integer, decimalExponent)) {
            continue;
        }
        const int expectedExponent = static_cast<int>(std::floor(exponent * 19728.0 / 65536.0)) + 1;
        ASSERT_EQ(expectedExponent, decimalExponent);
        const Extended scaled = ScaleByPowerOfTen(Extended::FromBits(value), 18 - decimalExponent).RoundToInteger();
        ASSERT_EQ(scaled.ToUint64(), integer) << Fields(value);
        ++compared;
    }
    EXPECT_GT(compared, 200000);
}

}  // namespace
}  // namespace csvtotav
