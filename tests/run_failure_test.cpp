#include "run_failure.h"

#include <gtest/gtest.h>

#include <string>

#include "number_text.h"

namespace csvtotav {
namespace {

// A number text may hold a NUL byte; its message quotes the text whole,
// and what() would stop at the NUL.
TEST(RunFailureTest, MessageKeepsNulBytes)
{
    const std::string text("x\0y", 3);
    try {
        ParseDecimal(text);
        FAIL() << "the text was accepted";
    } catch (const RunFailure& failure) {
        EXPECT_EQ("'" + text + "' is not a valid floating point value", failure.Message());
        EXPECT_STREQ("'x", failure.what());
        EXPECT_EQ(FailureCause::kNotANumber, failure.Cause());
        EXPECT_EQ(text, failure.Text());
    }
}

TEST(RunFailureTest, CopiesShareTheMessage)
{
    const RunFailure original = RunFailure::NotANumber("12,5").At(FailureFile::kPointList, 7);
    const RunFailure copy = original;
    EXPECT_EQ("'12,5' is not a valid floating point value", copy.Message());
    EXPECT_STREQ("'12,5' is not a valid floating point value", copy.what());
    EXPECT_EQ(FailureCause::kNotANumber, copy.Cause());
    EXPECT_EQ("12,5", copy.Text());
    EXPECT_EQ(7u, copy.Line());
}

}  // namespace
}  // namespace csvtotav
