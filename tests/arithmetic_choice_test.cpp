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

TEST(ArithmeticProof, FailsOnPurpose) { EXPECT_FALSE(X87PassesProof(ProofMode::kFailOnPurpose)); }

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
