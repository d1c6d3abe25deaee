// A thread whose x87 precision control is at 53 bits (as some platforms and
// libraries leave it) must still read and write every number as at 64 bits,
// and get its own control word back afterwards, also after a failure.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <thread>

#include "extended.h"
#include "extended_soft.h"
#include "number_text.h"
#include "number_text_impl.h"
#include "run_failure.h"

#include "x87_available.h"

namespace csvtotav {
namespace {

#if CSVTOTAV_TEST_HAS_X87

std::uint16_t ControlWord()
{
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

void SetControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }

// Bits 8-9 of the control word: 10 is 53-bit precision; rounding (bits
// 10-11) stays at nearest.
std::uint16_t With53BitPrecision(std::uint16_t word)
{
    return static_cast<std::uint16_t>((word & ~0x0F00u) | 0x0200u);
}

// The algorithms with no precision scope at all: what the core would give
// without X87PrecisionScope.
using UnguardedText = NumberTextAlgorithms<X87Extended, SoftPrecisionScope>;

struct Outcome {
    std::uint64_t parsedBits = 0;
    std::string formatted;
    bool failureThrown = false;
    std::uint16_t wordAfterEach[3] = {};
    std::uint64_t unguardedParsedBits = 0;
    std::string unguardedFormatted;
};

TEST(PrecisionControlTest, ComputesAt64BitsAndRestoresA53BitThread)
{
    // 40.48663539 rounded once to 64 bits lies exactly halfway between two
    // doubles and ties up to 40.486635390000004; at 53 bits the quotient
    // rounds straight to the double nearest 40.48663539, one unit below.
    constexpr std::uint64_t kParsed = 0x40443E4A11869028u;
    // 9999999999999998 + 1.4 (the double) is 9999999999999999.400390625 in
    // extended; at 53 bits its scaling by 100 rounds up to 10^18.
    const Extended sum = Extended::FromDouble(9999999999999998.0) + Extended::FromDouble(1.4);
    const X87Extended hardSum = X87Extended::FromDouble(9999999999999998.0) + X87Extended::FromDouble(1.4);

    std::uint16_t word53 = 0;
    Outcome outcome;
    std::thread thread([&] {
        word53 = With53BitPrecision(ControlWord());
        SetControlWord(word53);
        outcome.parsedBits = std::bit_cast<std::uint64_t>(NarrowToDouble(ParseDecimal("40.48663539")));
        outcome.wordAfterEach[0] = ControlWord();
        outcome.formatted = FormatFixed(sum);
        outcome.wordAfterEach[1] = ControlWord();
        try {
            ParseDecimal("1e4999");
        } catch (const RunFailure&) {
            outcome.failureThrown = true;
        }
        outcome.wordAfterEach[2] = ControlWord();
        outcome.unguardedParsedBits =
            std::bit_cast<std::uint64_t>(UnguardedText::NarrowToDouble(UnguardedText::ParseDecimal("40.48663539")));
        outcome.unguardedFormatted = UnguardedText::FormatFixed(hardSum);
    });
    thread.join();

    EXPECT_EQ(outcome.parsedBits, kParsed);
    EXPECT_EQ(outcome.formatted, "9999999999999999.00000");
    EXPECT_TRUE(outcome.failureThrown);
    for (const std::uint16_t word : outcome.wordAfterEach) {
        EXPECT_EQ(word, word53) << std::hex << "control word 0x" << word << ", expected 0x" << word53;
    }
    // The thread really computed at 53 bits: without the scope the digits differ.
    EXPECT_EQ(outcome.unguardedParsedBits, kParsed - 1);
    EXPECT_NE(outcome.unguardedFormatted, "9999999999999999.00000");
}

#else

TEST(PrecisionControlTest, ComputesAt64BitsAndRestoresA53BitThread)
{
    GTEST_SKIP() << "no x87 here: there is no precision control to set";
}

#endif

}  // namespace
}  // namespace csvtotav
