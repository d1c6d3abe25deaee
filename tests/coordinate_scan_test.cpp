// ParseCoordinate's shortcut against ParseDecimal then NarrowToDouble:
// fixed-seed sweeps over the texts a run meets and over the edges of the
// shortcut's range, compared bit for bit.

#include "coordinate_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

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
}  // namespace
}  // namespace csvtotav
