/*
 * Checks ParseDecimal, ScaleByPowerOfTen, NarrowToDouble and FormatFixed against fixed tables of
 * texts and values. Each test first sets the decimal separator through SeparatorGuard, since both
 * reading and writing depend on it. Doubles are compared through Hex as bit patterns, so -0 and +0
 * differ. Failures are compared by the RunFailure message that FailureOf captures. Read chains
 * parsing and narrowing, so its results show both the text grammar and the rounding to double.
 */
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "run_failure.h"
#include "test_files.h"

namespace csvtotav {
namespace {

using test::SeparatorGuard;

// Prints the 64 bits of the double as 16 hex digits, so 1.0 gives 3ff0000000000000 and -0.0 gives
// 8000000000000000.
std::string Hex(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

// Compares as bits, so that -0 differs from +0, and prints both in hex.
#define EXPECT_SAME_DOUBLE(expected, actual) EXPECT_EQ(Hex(expected), Hex(actual))

// Returns the message of a RunFailure thrown by the operation, or "(no failure)" so that a missing
// throw shows up as a mismatch; other exceptions pass through.
std::string FailureOf(auto&& operation)
{
    try {
        operation();
    } catch (const RunFailure& failure) {
        return failure.what();
    }
    return "(no failure)";
}

// The text is quoted exactly as given, spaces included, which is how the refusals below are
// expected to read.
std::string InvalidMessage(const std::string& text) { return "'" + text + "' is not a valid floating point value"; }

double Read(const std::string& text) { return NarrowToDouble(ParseDecimal(text)); }

Extended Ext(double value) { return Extended::FromDouble(value); }
Extended Ext(std::uint64_t value) { return Extended::FromUint64(value); }

constexpr double kMaxDouble = std::numeric_limits<double>::max();

struct ValueRow {
    const char* text;
    double value;
};

TEST(ParseDecimalTest, ReadsTheGrammar)
{
    SeparatorGuard separator('.');
    const ValueRow rows[] = {
        {"10", 10},
        {" 12.5 ", 12.5},
        {"+4", 4},
        {"-3", -3},
        {"00012.50", 12.5},
        {".5", 0.5},
        {"5.", 5},
        {".", 0},
        {".e5", 0},
        {"1e", 1},
        {"1e+", 1},
        {"1e-", 1},
        {"2.5E+2", 250},
        {"1e-3", 0.001},
        {"1e-400", 0},
        {"1e-4999", 0},
        {"0e4999", 0},
        {"1e0000000000000000001", 10},  // leading zeros of the exponent are read whole
        // The quotient 4048663539 / 10^8 rounds to extended exactly halfway
        // between two doubles; the tie then goes to the even one above the
        // double nearest 40.48663539.
        {"40.48663539", 40.486635390000004},
        {"1e308", 1e308},
        {"1.7976931348623157e308", kMaxDouble},
    };
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_SAME_DOUBLE(row.value, Read(row.text));
    }
    // The five characters 1, 2, NUL, 3, 4 read as 12: nothing after the embedded NUL counts.
    EXPECT_SAME_DOUBLE(12.0, Read(std::string("12\0"
                                              "34",
                                              5)));
}

TEST(ParseDecimalTest, KeepsTheSignOfZero)
{
    SeparatorGuard separator('.');
    // A lone sign with a point reads as negative zero, just as -0 does.
    EXPECT_SAME_DOUBLE(-0.0, Read("-."));
    EXPECT_SAME_DOUBLE(-0.0, Read("-0"));
    EXPECT_SAME_DOUBLE(-0.0, Read("-1e-4999"));  // underflow, then the sign
    EXPECT_SAME_DOUBLE(0.0, Read("0"));
}

TEST(ParseDecimalTest, RefusesTextsOutsideTheGrammarQuotingThemUntrimmed)
{
    SeparatorGuard separator('.');
    // Spaces around a number are trimmed, as " 12.5 " above shows, but tabs are not. Exponents
    // from 5000 up are refused as invalid text.
    const std::string texts[] =
        {
            "",       "   ",     "-",      "+",   "e5",  "-e5",    "1,000",  "1 000", "1.5.3",
            "1e 5",   "1 e5",    "+-1",    "\t1", "1\t", "0x10",   "1d5",    "inf",   "nan",
            "1e5000", "1e-5000", "0e5000", " -",  "- 1", "1e4999", "2e4932",  // the value overflows the extended range
        };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(InvalidMessage(text), FailureOf([&] { ParseDecimal(text); }));
    }
    EXPECT_EQ("'' is not a valid floating point value", FailureOf([] { ParseDecimal(""); }));
}

TEST(ParseDecimalTest, ExponentIsReadUpToTheDigitThatReaches500)
{
    SeparatorGuard separator('.');
    // 4999 is read whole; 5000 stops after "500" and leaves "0" unread.
    EXPECT_SAME_DOUBLE(0.0, Read("1e-4999"));
    EXPECT_EQ(InvalidMessage("1e-5000"), FailureOf([] { ParseDecimal("1e-5000"); }));
    // The exponent 49990 stops after 4999, already past 500, and the leftover 0 makes the text
    // invalid.
    EXPECT_EQ(InvalidMessage("1e49990"), FailureOf([] { ParseDecimal("1e49990"); }));
    // 0499 reads as 499 and is taken whole. The failure is the overflow message, not the
    // invalid-text one, since 10^499 is beyond the largest double.
    EXPECT_EQ("Floating point overflow", FailureOf([] { Read("1e0499"); }));
    EXPECT_EQ("Floating point overflow", FailureOf([] { Read("1e500"); }));
    EXPECT_EQ("Floating point overflow", FailureOf([] { Read("1e4932"); }));
}

TEST(ParseDecimalTest, AccumulatorOverflowRefusesWhateverTheScaleDoes)
{
    SeparatorGuard separator('.');
    // 10^4932 is below the largest extended value (about 1.19e4932), 10^4933 above.
    const std::string limit = "1" + std::string(4932, '0');
    EXPECT_NO_THROW(ParseDecimal(limit));
    // One more zero makes 10^4933, past the largest extended value, so the digits alone refuse the
    // text.
    EXPECT_EQ(InvalidMessage(limit + "0"), FailureOf([&] { ParseDecimal(limit + "0"); }));
    // Scaling by 10^-6000 would give zero, but the digits overflowed first.
    const std::string fraction = "." + std::string(6000, '9');
    EXPECT_EQ(InvalidMessage(fraction), FailureOf([&] { ParseDecimal(fraction); }));
    // Leading zeros never make the accumulator grow.
    EXPECT_SAME_DOUBLE(1.0, Read(std::string(6000, '0') + "1"));
}

TEST(ParseDecimalTest, CommaSeparator)
{
    SeparatorGuard separator(',');
    const ValueRow rows[] = {{"1,5", 1.5}, {"-0,25", -0.25}, {",5", 0.5}, {"1,5e2", 150}};
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_SAME_DOUBLE(row.value, Read(row.text));
    }
    // Under a comma separator the point is not a separator, so "1.5" is refused.
    EXPECT_EQ(InvalidMessage("1.5"), FailureOf([] { ParseDecimal("1.5"); }));
}

TEST(NarrowToDoubleTest, OverflowsExactlyBeyondTheLargestDouble)
{
    SeparatorGuard separator('.');
    // 2^1024 - 2^970 is the halfway point above the largest double: a tie
    // that rounds to even, which is 2^1024.
    const Extended largest = Ext(kMaxDouble);
    const Extended halfUlp = Ext(0x1p970);
    // The largest double's spacing is 2^971, so adding 2^969, a quarter of it, rounds back down to
    // the largest double.
    EXPECT_SAME_DOUBLE(kMaxDouble, NarrowToDouble(largest + Ext(0x1p969)));
    EXPECT_EQ("Floating point overflow", FailureOf([&] { NarrowToDouble(largest + halfUlp); }));
    // The negative side overflows at the same point, with the same message.
    EXPECT_EQ("Floating point overflow", FailureOf([&] { NarrowToDouble(-(largest + halfUlp)); }));
    EXPECT_SAME_DOUBLE(std::numeric_limits<double>::denorm_min(),
                       NarrowToDouble(Ext(std::numeric_limits<double>::denorm_min())));
    // Half the smallest subnormal is a tie between 0 and that subnormal, whose last bit is odd, so
    // it rounds to the even 0.
    EXPECT_SAME_DOUBLE(0.0, NarrowToDouble(Ext(std::numeric_limits<double>::denorm_min()) / Ext(2.0)));
}

TEST(ScaleByPowerOfTenTest, DividesEntryByEntryForNegativePowers)
{
    SeparatorGuard separator('.');
    // 10^-3 by division is the extended value nearest 0.001; a product with
    // a rounded reciprocal would not be, in general.
    const Extended thousandth = ScaleByPowerOfTen(Ext(1.0), -3);
    EXPECT_TRUE(thousandth == Ext(1.0) / Ext(1000.0));
    // 10^-5120 underflows the extended range, so the product is exactly zero.
    EXPECT_TRUE(ScaleByPowerOfTen(Ext(7.0), -5120).IsZero());
    EXPECT_TRUE(ScaleByPowerOfTen(Ext(7.0), 0) == Ext(7.0));
    // 10^4999 = 10^7 * 10^384 * 10^4608: three products, the last overflowing.
    EXPECT_TRUE(ScaleByPowerOfTen(Ext(1.0), 4999).IsInfinite());
    // 10^4932 still fits in extended, as the accumulator test also shows.
    EXPECT_FALSE(ScaleByPowerOfTen(Ext(1.0), 4932).IsInfinite());
}

struct FormatRow {
    const char* name;
    Extended value;
    const char* text;
};

TEST(FormatFixedTest, WritesFiveDecimalsAndSixteenSignificantDigits)
{
    SeparatorGuard separator('.');
    // Values that round below 10^16 are written with five decimals from at most 16 significant
    // digits, zero-padded, so 123456789012.345678 gives 123456789012.34570. From 10^16 up, the 16
    // significant digits are written as a mantissa and an E exponent with trailing zeros dropped,
    // as in 1E16 and -1.5E20. The choice follows the rounding: 9999999999999998 + 1.5 carries to
    // 10^16 and so is written 1E16. A result that rounds to zero carries no sign.
    const FormatRow rows[] = {
        {"zero", Ext(0.0), "0.00000"},
        {"negative zero", Ext(-0.0), "0.00000"},
        {"7.5", Ext(7.5), "7.50000"},
        {"-5", Ext(-5.0), "-5.00000"},
        {"0.1 - 5", Ext(0.1) - Ext(5.0), "-4.90000"},
        {"0.1 + 5", Ext(0.1) + Ext(5.0), "5.10000"},
        {"-0.000004", Ext(-0.000004), "0.00000"},  // rounds to zero: no sign
        {"-0.000006", Ext(-0.000006), "-0.00001"},
        {"0.000005", Ext(0.000005), "0.00001"},
        {"0.999996", Ext(0.999996), "1.00000"},
        {"2.000005", Ext(2.000005), "2.00000"},  // the double lies slightly below
        {"1.000005", Ext(1.000005), "1.00001"},  // the double lies slightly above
        {"123456789012.345678", Ext(123456789012.345678), "123456789012.34570"},
        {"1234567890123456.75", Ext(1234567890123456.75), "1234567890123457.00000"},
        {"9999999999999999", Ext(std::uint64_t{9999999999999999}), "9999999999999999.00000"},
        // The extended sum is 9999999999999999.400390625.
        {"9999999999999998 + 1.4", Ext(std::uint64_t{9999999999999998}) + Ext(1.4), "9999999999999999.00000"},
        {"9999999999999998 + 1.5", Ext(std::uint64_t{9999999999999998}) + Ext(1.5), "1E16"},
        {"1e16", Ext(std::uint64_t{10000000000000000}), "1E16"},
        {"1e17 - 5", Ext(std::uint64_t{99999999999999995}), "1E17"},
        {"1e17 + 5", Ext(std::uint64_t{100000000000000005}), "1E17"},
        {"12345678901234567", Ext(std::uint64_t{12345678901234567}), "1.234567890123457E16"},
        {"-1.5e20", Ext(-1.5e20), "-1.5E20"},
        {"1.3e19 (carried nines are dropped)", Ext(std::uint64_t{12999999999999999999u}), "1.3E19"},
        {"largest double", Ext(kMaxDouble), "1.797693134862316E308"},
        {"twice the largest double", Ext(kMaxDouble) + Ext(kMaxDouble), "3.595386269724631E308"},
        {"smallest subnormal", Ext(std::numeric_limits<double>::denorm_min()), "0.00000"},
        {"-0.5", Ext(-0.5), "-0.50000"},
        {"0.00001", Ext(0.00001), "0.00001"},
        {"99999.999995", Ext(99999.999995), "100000.00000"},
    };
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text, FormatFixed(row.value));
    }
}

TEST(FormatFixedTest, CommaSeparator)
{
    SeparatorGuard separator(',');
    EXPECT_EQ("7,50000", FormatFixed(Ext(7.5)));
    EXPECT_EQ("-4,90000", FormatFixed(Ext(0.1) - Ext(5.0)));
    // The exponent form also writes the comma as its separator.
    EXPECT_EQ("1,234567890123457E16", FormatFixed(Ext(std::uint64_t{12345678901234567})));
    EXPECT_EQ("0,00000", FormatFixed(Ext(0.0)));
}

TEST(FormatFixedTest, ReadsBackWhatItWrites)
{
    SeparatorGuard separator('.');
    // Five-decimal values below 10^11 keep every digit through a round trip.
    const char* texts[] = {"0.00001", "-123.45678", "98765.43210", "1.00000", "-0.10000", "12345678901.23456"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The text must come back unchanged after it is read to a double, widened and written
        // again.
        EXPECT_EQ(text, FormatFixed(Ext(Read(text))));
    }
}

}  // namespace
}  // namespace csvtotav
