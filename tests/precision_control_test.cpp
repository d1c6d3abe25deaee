// A thread whose x87 precision control is at 53 bits (as some platforms and
// libraries leave it) must still read and write every number as at 64 bits,
// and get its own control word back afterwards, also after a failure.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "box_line_by_definition.h"
#include "extended.h"
#include "extended_soft.h"
#include "generation_run.h"
#include "number_text.h"
#include "number_text_impl.h"
#include "run_failure.h"
#include "test_files.h"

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
std::uint16_t With53BitPrecision(std::uint16_t word) { return static_cast<std::uint16_t>((word & ~0x0F00u) | 0x0200u); }

// The algorithms with no precision scope at all: what the core would give
// without X87PrecisionScope.
using UnguardedText = NumberText<X87Extended, SoftPrecisionScope>;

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

// Runs `work` on a thread that computes at 53 bits. On Windows it is a
// thread of CreateThread, which starts there; the control word is set all
// the same, so that the test holds wherever the thread starts.
void OnA53BitThread(const std::function<void()>& work)
{
    auto body = [&work] {
        SetControlWord(With53BitPrecision(ControlWord()));
        work();
    };
#ifdef _WIN32
    using Body = decltype(body);
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* argument) -> DWORD {
            (*static_cast<Body*>(argument))();
            return 0;
        },
        &body, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
#else
    std::thread(body).join();
#endif
}

// A number text with up to 12 digits either side of the point and now and
// then an exponent: corners that need every bit of the extended sum.
std::string VariedNumberText(std::mt19937_64& random)
{
    std::string text = random() % 2 ? "-" : "";
    text += std::to_string(random() % 1000000000000u >> (random() % 40));
    text += ".";
    const int fractionDigits = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < fractionDigits; ++i) {
        text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 8 == 0) {
        text += "e" + std::to_string(static_cast<int>(random() % 41) - 20);
    }
    return text;
}

// Whole runs, on one thread and on two, started from a thread at 53 bits
// write byte for byte the lines of the definition computed on this thread.
TEST(PrecisionControlTest, ARunStartedAt53BitsWritesTheSameBytes)
{
    test::SeparatorGuard separator('.');
    test::TempDir dir;
    const std::string size = "7.3000000000000007";
    const double half = NarrowToDouble(ParseDecimal(size) / Extended::FromUint64(2));
    std::mt19937_64 random(53);
    std::string points;
    std::vector<std::string> expected = {"ECOFF", "SAVESETTINGS", "SELSAVE", "FSTYLE solid", "LWIDTH 0", "COLOR 72"};
    std::vector<double> coordinates;
    for (int i = 0; i < 20000; ++i) {
        const std::string xText = VariedNumberText(random);
        const std::string yText = VariedNumberText(random);
        points += xText + "," + yText + "\n";
        const double x = NarrowToDouble(ParseDecimal(xText));
        const double y = NarrowToDouble(ParseDecimal(yText));
        expected.push_back(test::BoxLineByDefinition(x, y, half));
        coordinates.push_back(x);
        coordinates.push_back(y);
    }
    expected.insert(expected.end(), {"SELREST", "GETSETTINGS", "ECON"});
    const std::string pointList = dir.File("points.csv");
    test::WriteBytes(pointList, points);

    // The data is varied enough: at 53 bits many corners come out otherwise.
    std::vector<std::string> upperCorners;
    for (const double value : coordinates) {
        upperCorners.push_back(FormatFixed(Extended::FromDouble(value) + Extended::FromDouble(half)));
    }
    std::size_t changedAt53Bits = 0;
    OnA53BitThread([&] {
        for (std::size_t i = 0; i < coordinates.size(); ++i) {
            const X87Extended sum = X87Extended::FromDouble(coordinates[i]) + X87Extended::FromDouble(half);
            changedAt53Bits += UnguardedText::FormatFixed(sum) != upperCorners[i];
        }
    });
    EXPECT_GT(changedAt53Bits, coordinates.size() / 100);

    for (const bool secondThread : {false, true}) {
        SCOPED_TRACE(secondThread ? "two threads" : "one thread");
        RunOptions options;
        options.secondThread = secondThread;
        options.readBlockSize = options.writeBlockSize = 65536;
        const std::string script = dir.File(secondThread ? "two.scr" : "one.scr");
        std::string failure;
        OnA53BitThread([&] {
            try {
                GenerateBoxScript(pointList, script, size, "72", options);
            } catch (const RunFailure& caught) {
                failure = caught.what();
            }
        });
        EXPECT_EQ(failure, "");
        const std::string written = test::ReadBytes(script);
        std::size_t at = 0;
        for (std::size_t line = 0; line < expected.size(); ++line) {
            const std::size_t end = written.find("\r\n", at);
            const std::string got = end == std::string::npos ? written.substr(at) : written.substr(at, end - at);
            ASSERT_EQ(got, expected[line]) << "line " << line + 1;
            at = end == std::string::npos ? written.size() : end + 2;
        }
        EXPECT_EQ(at, written.size()) << "bytes after the last line";
    }
}

#else

TEST(PrecisionControlTest, ComputesAt64BitsAndRestoresA53BitThread)
{
    GTEST_SKIP() << "no x87 here: there is no precision control to set";
}

#endif

}  // namespace
}  // namespace csvtotav
