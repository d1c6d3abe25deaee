// ParseCoordinate's shortcut against ParseDecimal then NarrowToDouble:
// fixed-seed sweeps over the texts a run meets and over the edges of the
// shortcut's range, compared bit for bit.

#include "coordinate_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "extended_soft.h"
#include "number_text.h"
#include "number_text_rules.h"
#include "run_failure.h"
#include "separator_sweep.h"
#include "test_files.h"

#include "x87_available.h"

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

// Every separator byte, "." and "," the most; the separator's byte is in
// the seed, so each byte meets texts of its own.
// DigitsToDouble's definition, over an extended type: the one division
// (none for f = 0), the sign, the narrowing.
template <typename E>
std::uint64_t DividedThenNarrowed(std::uint64_t digits, int fractionDigits, bool negative)
{
    typename E::PrecisionScope precision;
    E value = E::FromUint64(digits);
    if (fractionDigits != 0) {
        value = value / E::FromUint64(number_text_detail::kIntegerPowersOfTen[fractionDigits]);
    }
    return BitsOf((negative ? -value : value).ToDouble());
}

// Every power, the digits next to every rounding boundary of both roundings
// and random digits, against the general software operations and, on x86,
// against the x87. The quotient never reaches the subnormal range (it is at
// least 10^-19), so no case lies there.
TEST(DigitsToDouble, SweepMatchesTheSoftwareOperationsAndTheX87)
{
    using number_text_detail::kIntegerPowersOfTen;
    using number_text_detail::Wide;
    std::mt19937_64 random(26);
    std::size_t mismatches = 0;
    const auto check = [&](std::uint64_t digits, int f) {
        const bool negative = (digits & 2) != 0;
        const std::uint64_t got = BitsOf(DigitsToDouble(digits, f, negative));
        std::uint64_t want = DividedThenNarrowed<SoftExtended>(digits, f, negative);
#if CSVTOTAV_TEST_HAS_X87
        const std::uint64_t x87 = DividedThenNarrowed<X87Extended>(digits, f, negative);
        EXPECT_EQ(want, x87) << "the software type against the x87: " << digits << " / 10^" << f;
        want = x87;
#endif
        if (got != want && ++mismatches <= 10) {
            ADD_FAILURE() << digits << " / 10^" << f << ": got " << std::hex << got << ", want " << want;
        }
    };
    // Low bits of the 64-bit quotient: the 53-bit ties and their neighbours
    // (the narrowing), all ones (a carry through both roundings) and zero.
    const std::uint64_t lowBits[] = {0x3FF, 0x400, 0x401, 0x7FF, 0x000, 0x001, 0xBFF, 0xC00};
    for (int f = 0; f <= number_text_detail::kExactDigits; ++f) {
        for (int k = 0; k < 2000; ++k) {
            // digits ~ quotient * 10^f / 2^shift, for a quotient with the
            // chosen low bits, then the integers around it: each lands on one
            // side of a boundary, or on it, with a remainder of every kind.
            const std::uint64_t quotient = (random() | (std::uint64_t{1} << 63)) & ~std::uint64_t{0x7FF};
            const Wide scaled = Wide{quotient | lowBits[k % std::size(lowBits)]} * kIntegerPowersOfTen[f];
            const int width = number_text_detail::BitLength(scaled);
            const int shift = width - 1 - static_cast<int>(random() % 64);
            const Wide digits = shift > 0 ? scaled >> shift : scaled;
            if (digits >> 64 != 0 || shift < 0) {
                continue;
            }
            for (std::uint64_t delta = 0; delta < 3; ++delta) {
                check(static_cast<std::uint64_t>(digits) + delta - 1, f);
            }
        }
        for (int k = 0; k < 2000; ++k) {
            check(random() >> (random() % 64), f);
        }
        check(0, f);
        check(1, f);
        check(~std::uint64_t{0}, f);
        check(kIntegerPowersOfTen[f], f);
    }
    EXPECT_EQ(mismatches, 0u);
}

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
        "0",
        "-0",
        "-0.0",
        ".",
        "-.",
        "+",
        "",
        "5.",
        ".5",
        "40.48663539",
        "9999999999999999999",    // 19 digits, the most the shortcut takes
        "18446744073709551615",   // 2^64 - 1: 20 digits, the step-by-step way
        "18446744073709551616",   // 2^64, where the accumulator first rounds
        "99999999999999999999",   // 20 nines
        "0.0000000000000000001",  // 19 fraction digits
        "1.000000000000000000",   // 19 digits with trailing zeros
        "1..2",
        "1.2.",
        "--1",
        "+-1",
        "1,5",
        "0x10",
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
        {' ', " 1", "1"},  // skipped first, not read as " 1" = 0.1
        {' ', "-1 5", "-1.5"},
        {'\0',
         std::string("1\0"
                     "5",
                     3),
         "1"},                // the text ends at the NUL
        {'e', "1e5", "1.5"},  // the separator comes before the exponent
        {'5', "15", "15"},    // digits come first
        {'-', "1-5", "1.5"},
        {'-', "-1", "-1"},
        {'\r', "5\r9", "5.9"},  // a text on its own keeps its CR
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
// The length ScanCoordinate must give for `text`: its longest start of a
// sign and digits with at most one separator among them, or 0 where that
// holds no digit or more than 19.
std::size_t PlainLength(std::string_view text, char separator)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    int digits = 0;
    bool separatorSeen = false;
    for (; at < text.size(); ++at) {
        if (text[at] >= '0' && text[at] <= '9') {
            ++digits;
        } else if (text[at] == separator && !separatorSeen) {
            separatorSeen = true;
        } else {
            break;
        }
    }
    return digits == 0 || digits > 19 ? 0 : at;
}

// Texts of every length from 0 to 24 at every offset of a buffer that holds
// further bytes after them, so that the eight-at-once path reads them where
// a block holds them: the bytes after a text are a line's, never its own
// continuation. The first byte is lowest in the scan's integer, on a
// big-endian machine too: a text read from its far end would give "3.5" for
// "2.5" and take "inf", "1.2.3" or a full-width digit as a number.
TEST(ScanCoordinate, EveryLengthAtEveryOffsetMatchesTheStepByStepReading)
{
    constexpr char kSeparator = '.';
    SeparatorScope scope(kSeparator);
    // Bytes a text is made of, each a likely digit; the rest meet the
    // scan's edges: the separator, signs, letters, a full-width digit's
    // bytes (EF BC 91), and the bytes next to "0" and "9".
    const std::string bytes = std::string("0123456789") + "0123456789" + "..+-ief/:\xEF\xBC\x91\x7F";
    const std::string tails[] = {",", "\r\n", ",0\n", "\n1", "12,"};
    std::mt19937_64 random(20261216);
    for (std::size_t length = 0; length <= 24; ++length) {
        for (std::size_t offset = 0; offset < 16; ++offset) {
            for (int i = 0; i < 60; ++i) {
                std::string text;
                for (std::size_t k = 0; k < length; ++k) {
                    text += bytes[random() % bytes.size()];
                }
                const std::string& tail = tails[random() % std::size(tails)];
                std::string buffer(offset, '7');
                buffer += text + tail + std::string(24, '5');
                const std::string_view rest = std::string_view(buffer).substr(offset);
                SCOPED_TRACE(testing::Message() << "offset " << offset << ", text " << testing::PrintToString(text)
                                                << ", then " << testing::PrintToString(tail));
                double value = 0;
                const std::size_t read = ScanCoordinate(rest, kSeparator, value);
                // Declined (0) exactly where no plain text starts.
                ASSERT_EQ(read, PlainLength(rest.substr(0, length + tail.size()), kSeparator));
                if (read != 0) {
                    EXPECT_EQ(std::to_string(BitsOf(value)), Reference(std::string(rest.substr(0, read))));
                }
            }
        }
    }
}

}  // namespace
}  // namespace csvtotav
