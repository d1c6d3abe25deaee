// FormatFixedInto's shortcut against FormatFixed: fixed-seed sweeps over the
// values a run formats and over the edges of the shortcut's range, compared
// byte for byte; and its integer scaling against the extended steps.

#include "fixed_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "extended_bits_print.h"
#include "number_text.h"
#include "separator_sweep.h"
#include "test_files.h"

namespace csvtotav {
namespace {

using SeparatorScope = test::SeparatorGuard;

std::string FormatShortcut(Extended value)
{
    char text[kFormatFixedMaxLength];
    return std::string(text, FormatFixedInto(text, value));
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
        0.0,
        -0.0,
        0.1,
        0.09999999999999999,
        1e-5,
        5e-6,
        4.9999999999999996e-6,
        0.999996,
        9.999995,
        2.000005,
        1.000005,
        123456789012.345678,
        1234567890123456.75,
        9999999999999999.0,
        1e16,
        1e17,
        1e18,
        1e19,
        1e20,
        12345678901234567.0,
        -1.5e20,
        1.7976931348623157e308,
        4.9406564584124654e-324,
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
        ASSERT_EQ(scaled.ToUint64(), integer) << testing::PrintToString(value);
        ++compared;
    }
    EXPECT_GT(compared, 200000);
}

}  // namespace
}  // namespace csvtotav
