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
    }
}

TEST(RunFailureTest, CopiesShareTheMessage)
{
    const RunFailure original("File not found");
    const RunFailure copy = original;
    EXPECT_EQ("File not found", copy.Message());
    EXPECT_STREQ("File not found", copy.what());
}

}  // namespace
}  // namespace csvtotav
