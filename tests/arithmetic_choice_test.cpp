// The proof of the x87 at start-up, and the fallback it chooses: every
// probe agrees on this machine's x87, a proof spoiled on purpose fails, and
// the run's steps on the software type give the x87's own results.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "arithmetic_choice.h"
#include "box_line.h"
#include "coordinate_scan.h"
#include "generation_run.h"
#include "run_failure.h"
#include "software_arithmetic.h"

namespace csvtotav {
namespace {

#if defined(CSVTOTAV_SOFT_EXTENDED)
constexpr bool kBuiltWithX87 = false;
#else
constexpr bool kBuiltWithX87 = true;
#endif

TEST(ArithmeticProof, EveryProbeAgreesOnThisX87)
{
    if (!kBuiltWithX87) {
        GTEST_SKIP() << "a software build has no x87 to prove";
    }
    ASSERT_GT(ProofProbeCount(), 0u);
    for (std::size_t probe = 0; probe < ProofProbeCount(); ++probe) {
        SCOPED_TRACE(ProofProbeReason(probe));
        EXPECT_TRUE(ProofProbeAgrees(probe));
    }
    EXPECT_TRUE(X87PassesProof());
}

// One row per probe, each spoiled below the double's 53 bits: the proof runs
// every probe, up to the last, and compares the 80-bit results themselves.
TEST(ArithmeticProof, FailsOnPurposeAtEachProbe)
{
    if (!kBuiltWithX87) {
        GTEST_SKIP() << "a software build has no x87 to prove";
    }
    for (std::size_t probe = 0; probe < ProofProbeCount(); ++probe) {
        SCOPED_TRACE(ProofProbeReason(probe));
        EXPECT_FALSE(X87PassesProof(ProofMode::kFailOnPurpose, probe));
    }
    EXPECT_TRUE(X87PassesProof(ProofMode::kFailOnPurpose, ProofProbeCount()));  // no probe spoiled
}

// What --version names after a failed proof: what the x87's control word
// shows, else the x87 itself.
TEST(ArithmeticProof, FailureNamesWhatTheControlWordShows)
{
    const struct {
        std::uint16_t controlWord;
        std::string_view said;
    } rows[] = {
        {0x037F, "software 80-bit: the x87 of this machine does not compute at 80 bits"},        // the default
        {0x0B7F, "software 80-bit: the x87's rounding mode was changed from round-to-nearest"},  // upward
        {0x077F, "software 80-bit: the x87's rounding mode was changed from round-to-nearest"},  // downward
        {0x0F7F, "software 80-bit: the x87's rounding mode was changed from round-to-nearest"},  // toward zero
        {0x027F, "software 80-bit: the x87's precision control was set below 64 bits"},          // 53 bits
        {0x007F, "software 80-bit: the x87's precision control was set below 64 bits"},          // 24 bits
        {0x0A7F, "software 80-bit: the x87's rounding mode was changed from round-to-nearest"},  // both
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.controlWord);
        EXPECT_EQ(FailedProofDescription(row.controlWord), row.said);
    }
}

using test::SoftwareArithmetic;

// What the run computes from texts: a coordinate, the half size, a BOX line
// (or the failure's message).
std::string RunSteps(const std::string& text)
{
    try {
        const double value = ParseCoordinate(text, '.');
        const double half = HalfBoxSize(text, '.');
        return std::to_string(std::bit_cast<std::uint64_t>(value)) + " " +
               std::to_string(std::bit_cast<std::uint64_t>(half)) + " " + FormatBoxLine(value, -value, half);
    } catch (const RunFailure& failure) {
        return failure.Message();
    }
}

TEST(ArithmeticFallback, RunStepsGiveTheX87Results)
{
    if (!kBuiltWithX87) {
        GTEST_SKIP() << "a software build has no x87 to compare with";
    }
    // Each text takes a path the x87 computes somewhere: the shortcut's
    // division, the step-by-step reading (long, exponent, subnormal, beyond
    // the doubles), corners below 0.01 and beyond 10^18.
    const char* const texts[] = {
        "40.48663539",
        "0.000015",
        "-0.0000449999999999999999999",
        "123456789012345678901234.5",
        "1e-4940",
        "3e308",
        "1.7976931348623158e308",
        "2.4703282292062328e-324",
        "9999999999999998.7",
        "6e247",
        "-0.00675",
        "1e400",
        "x",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::string x87 = RunSteps(text);
        const SoftwareArithmetic software;
        EXPECT_EQ(RunSteps(text), x87);
    }
}

}  // namespace
}  // namespace csvtotav
