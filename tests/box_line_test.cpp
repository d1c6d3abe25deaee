// The BOX line's shortcuts against the line of four FormatFixed of
// extended sums: fixed-seed sweeps over coordinates of every scale and over
// corners near a tie at the fifth decimal, compared byte for byte; and the
// integer sum against the extended addition.

#include "box_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "box_line_by_definition.h"
#include "coordinate_scan.h"
#include "extended_bits_print.h"
#include "separator_sweep.h"
#include "test_files.h"

namespace csvtotav {
namespace {

using SeparatorScope = test::SeparatorGuard;

// A finite double of any scale: typical coordinates, values a few binary orders
// apart (near and beyond the 2^60 the integer sum takes), subnormals,
// zeros and exact decimals with few digits.
double RandomCoordinate(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    switch (random() % 8) {
    case 0:
        return std::ldexp(unit(random), static_cast<int>(random() % 2100) - 1100);
    case 1:
        return std::ldexp(unit(random), static_cast<int>(random() % 140) - 70);
    case 2:
        return std::round(unit(random) * 1e11) / 1e5;
    case 3:
        return static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000);
    case 4:
        return unit(random) * 4.9406564584124654e-324 * 1000;
    case 5:
        return 0.0;
    default:
        return unit(random) * 1e6;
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
                << "separator byte " << int{static_cast<unsigned char>(separator)} << ", " << std::hexfloat << x << ' '
                << y << ' ' << h;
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
        case 0:
            h = text(static_cast<int>(random() % 4), "5");
            break;
        case 1:
            h = std::ldexp(static_cast<double>(random() % 4096), -6);
            break;
        case 2:
            y = text(wholeDigits, "");
            break;
        default:
            break;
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
        ASSERT_EQ(expected, sum) << std::hexfloat << x << " + " << y;
        ++compared;
    }
    EXPECT_GT(compared, 300000);
}

}  // namespace
}  // namespace csvtotav
