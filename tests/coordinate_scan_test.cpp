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
#include "number_text_impl.h"
#include "number_text_rules.h"
#include "power_of_ten_tables.h"
#include "run_failure.h"
#include "separator_sweep.h"
#include "software_arithmetic.h"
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

// The definition of DigitsToDouble and ScaledDigitsToDouble, over an
// extended type: ScaleByPowerOfTen's one operation by a table entry (for
// DigitsToDouble the division by 10^f), the sign, the narrowing.
template <typename E>
std::uint64_t ScaledThenNarrowed(std::uint64_t digits, int power, bool negative)
{
    typename E::PrecisionScope precision;
    const E value = NumberText<E>::ScaleByPowerOfTen(E::FromUint64(digits), power);
    return BitsOf((negative ? -value : value).ToDouble());
}

// The inverse of an odd number modulo 2^64 (Newton's iteration doubles the
// correct low bits, from 3).
std::uint64_t InverseOfOdd(std::uint64_t odd)
{
    std::uint64_t inverse = odd;
    for (int k = 0; k < 5; ++k) {
        inverse *= 2 - odd * inverse;
    }
    return inverse;
}

// Every power of table A, the digits next to every rounding boundary of
// both roundings and random digits, against the general software
// operations and, on x86, against the x87; and each as a text in exponent
// form through ParseCoordinate, with the process's arithmetic (the x87's
// one operation on x86) and with the software type's integers. The result
// never reaches the subnormal range or overflows (it lies within 10^-31 ...
// 10^50), so no case lies there; ParseCoordinate hands every power beyond
// table A to the general path.
TEST(DigitsToDouble, SweepMatchesTheSoftwareOperationsAndTheX87)
{
    using number_text_detail::BitLength;
    using number_text_detail::Wide;
    std::mt19937_64 random(26);
    std::size_t mismatches = 0;
    const auto check = [&](std::uint64_t digits, int power) {
        const bool negative = (digits & 2) != 0;
        const std::uint64_t got = BitsOf(ScaledDigitsToDouble(digits, power, negative));
        std::uint64_t want = ScaledThenNarrowed<SoftExtended>(digits, power, negative);
#if CSVTOTAV_TEST_HAS_X87
        const std::uint64_t x87 = ScaledThenNarrowed<X87Extended>(digits, power, negative);
        EXPECT_EQ(want, x87) << "the software type against the x87: " << digits << " * 10^" << power;
        want = x87;
#endif
        if (power <= 0 && -power <= number_text_detail::kExactDigits) {
            EXPECT_EQ(BitsOf(DigitsToDouble(digits, -power, negative)), got) << digits << " / 10^" << -power;
        }
        if (got != want && ++mismatches <= 10) {
            ADD_FAILURE() << digits << " * 10^" << power << ": got " << std::hex << got << ", want " << want;
        }
        if (digits < number_text_detail::kIntegerPowersOfTen[19]) {  // 19 digits at most: the exact path's
            std::string text = negative ? "-" : "";
            text += std::to_string(digits) + "e" + std::to_string(power);
            const std::uint64_t own = BitsOf(ParseCoordinate(text, '.'));
            test::SoftwareArithmetic software;
            const std::uint64_t soft = BitsOf(ParseCoordinate(text, '.'));
            if ((own != want || soft != want) && ++mismatches <= 10) {
                ADD_FAILURE() << text << ": the process's arithmetic " << std::hex << own << ", the software type "
                              << soft << ", want " << want;
            }
        }
    };
    const auto checkAround = [&](Wide digits, int power) {
        if (digits >> 64 == 0) {
            for (std::uint64_t delta = 0; delta < 3; ++delta) {
                check(static_cast<std::uint64_t>(digits) + delta - 1, power);
            }
        }
    };
    // Low bits of a 64-bit significand: the 53-bit ties and their
    // neighbours (the narrowing), all ones (a carry through both roundings)
    // and zero.
    const std::uint64_t lowBits[] = {0x3FF, 0x400, 0x401, 0x7FF, 0x000, 0x001, 0xBFF, 0xC00};
    for (int power = -kLargestTablePower; power <= kLargestTablePower; ++power) {
        // 10^|power| = entry * 2^(exponent - 63), exactly up to 10^27.
        const std::uint64_t entry = kPowersOfTenA[static_cast<std::size_t>(power < 0 ? -power : power)].significand;
        if (power <= 0) {
            for (int k = 0; k < 2000; ++k) {
                // digits ~ quotient * 10^m / 2^shift, for a quotient with the
                // chosen low bits, or the same plus one half (the 64-bit
                // rounding's boundary), then the integers around it: each
                // lands on one side of a boundary, or on it, with a remainder
                // of every kind.
                const std::uint64_t quotient =
                    ((random() | (std::uint64_t{1} << 63)) & ~std::uint64_t{0x7FF}) | lowBits[k % std::size(lowBits)];
                const Wide scaled = Wide{quotient} * entry + ((k / std::size(lowBits)) % 2 != 0 ? entry >> 1 : 0);
                const int shift = BitLength(scaled) - 1 - static_cast<int>(random() % 64);
                if (shift >= 0) {
                    checkAround(scaled >> shift, power);
                }
            }
        } else {
            // Digits whose product with the entry has chosen low bits where a
            // rounding drops them: the entry is odd * 2^zeros, and the
            // product's low bits below its unit 2^zeros are set by the
            // digits' low bits times the odd part's inverse. Each rounding
            // (to 64 bits, to 53) meets a tie, either side of it and its
            // ends; the 53-bit ones also one 64-bit unit either side, where
            // the 64-bit rounding makes or breaks the tie.
            const int zeros = std::countr_zero(entry);
            const std::uint64_t inverse = InverseOfOdd(entry >> zeros);
            for (int k = 0; k < 2000; ++k) {
                const std::uint64_t start = random() >> (random() % 64);
                const int length = BitLength(Wide{start} * entry);
                const int kept = k % 2 == 0 ? 64 : 53;
                const int dropped = length - kept;
                if (dropped <= zeros || dropped - zeros >= 64) {
                    continue;  // nothing dropped but zeros, or beyond the digits' bits
                }
                const Wide half = Wide{1} << (dropped - 1);
                const Wide unit = Wide{1} << zeros;
                const Wide unit64 = length > 64 ? Wide{1} << (length - 64) : unit;
                const Wide targets[] = {half,          half - unit,  half + unit, unit, (half << 1) - unit,
                                        half - unit64, half + unit64};
                const Wide target = targets[(k / 2) % std::size(targets)];
                const int bits = dropped - zeros;
                const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
                const auto low = static_cast<std::uint64_t>(target >> zeros) * inverse & mask;
                checkAround((start & ~mask) | low, power);
            }
        }
        for (int k = 0; k < 2000; ++k) {
            check(random() >> (random() % 64), power);
        }
        for (const std::uint64_t digits : {std::uint64_t{0}, std::uint64_t{1}, ~std::uint64_t{0},
                                           number_text_detail::kIntegerPowersOfTen[19] - 1, entry}) {
            check(digits, power);
        }
    }
    EXPECT_EQ(mismatches, 0u);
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

// The process computes with the software type for one scope (an x86
// build's x87 process otherwise); Reference stays the build's own
// step-by-step reading, the x87's on x86.
using test::SoftwareArithmetic;

// A text in exponent form: a sign or none, 1 to 19 digits (now and then
// 20) with a separator among them or none, "e" or "E", a sign or none and
// an exponent, now and then with leading zeros, most within reach of table
// A from the fraction digits.
std::string RandomExponentText(std::mt19937_64& random, char separator)
{
    std::string text = random() % 3 == 0 ? (random() % 2 != 0 ? "-" : "+") : "";
    const int digits = 1 + static_cast<int>(random() % (random() % 16 == 0 ? 20 : 19));
    const int separatorAt = static_cast<int>(random() % (digits + 2)) - 1;  // -1: none
    test::AppendRandomDigits(random, text, digits, separatorAt, separator);
    text += random() % 2 != 0 ? 'e' : 'E';
    const int exponent = static_cast<int>(random() % 101) - 50;
    text += exponent < 0 ? "-" : random() % 4 == 0 ? "+" : "";
    text +=
        std::string(random() % 8 == 0 ? random() % 4 : 0, '0') + std::to_string(exponent < 0 ? -exponent : exponent);
    return text;
}

// Exponent forms against ParseDecimal then NarrowToDouble, with the
// arithmetic the process computes with: the powers within table A
// (|exponent - fraction digits| <= 31) on the exact path, the rest and every
// other shape on the general one.
void CheckExponentForms()
{
    {
        SeparatorScope scope('.');
        const char* texts[] = {
            "1.5e3",
            "-25E-4",
            "-0e5",
            "0.0e-40",
            "1e31",  // table A's last entry, rounded at 64 bits
            "1e32",  // two entries: the general path
            "1e-31",
            "1e-32",
            "9999999999999999999e31",
            "9999999999999999999e-31",
            "99999999999999999999e5",  // 20 digits: the accumulator rounds
            "1.000000000000000000e19",
            ".5e3",
            "5.e3",
            ".e3",
            "e3",
            "1e",
            "1e+",
            "1e+-5",
            "1e0000000000000000031",
            "1e499",
            "1e5000",  // the exponent's reading stops at 500
            "1e5 ",
            " 1e5",
            "1e5x",
            "1e5e5",
            "1.2.3e4",
            "123456789012345678.9e12",
        };
        for (const char* text : texts) {
            SCOPED_TRACE(testing::PrintToString(std::string(text)));
            EXPECT_EQ(Shortcut(text), Reference(text));
        }
    }
    for (const char separator : {'.', ',', '/'}) {
        SeparatorScope scope(separator);
        std::mt19937_64 random(20261217 + static_cast<unsigned char>(separator));
        for (int i = 0; i < 20000; ++i) {
            const std::string text = RandomExponentText(random, separator);
            ASSERT_EQ(Shortcut(text), Reference(text)) << "separator " << separator << ", text " << text;
        }
    }
}

TEST(ParseCoordinate, ExponentFormOnEitherType)
{
    {
        SCOPED_TRACE("the process's arithmetic, the x87's on x86");
        CheckExponentForms();
    }
    SCOPED_TRACE("the software type");
    SoftwareArithmetic software;
    CheckExponentForms();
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
