#include "failure_display.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "run_failure.h"

namespace csvtotav {
namespace {

// A full stop follows a last byte above 46, the code of "."; a message longer
// than 240 bytes is shown by its first and last 100 bytes around "[...]",
// never cutting a UTF-8 character.
TEST(FailureDisplayTextTest, AddsAFullStopAndShortensALongMessage)
{
    const std::string bad = "' is not a valid floating point value";
    const std::string a100(100, 'a');
    const std::string euro = "\xE2\x82\xAC";  // three bytes in UTF-8
    struct Row {
        const char* name;
        std::string message;
        std::string shown;
    };
    const Row rows[] = {
        {"a letter last", "File not found", "File not found."},
        {"a digit last", "I/O error 32", "I/O error 32."},
        {"a full stop last", "Done.", "Done."},
        {"a bracket last", "(x)", "(x)"},
        {"a quote last", "'x'", "'x'"},
        {"a high byte last", "caf\xC3\xA9", "caf\xC3\xA9."},
        {"empty", "", ""},
        {"a NUL byte stays", std::string("'1\0'", 4) + bad, std::string("'1\0'", 4) + bad + "."},
        {"240 bytes, the longest shown whole", std::string(240, 'a'), std::string(240, 'a') + "."},
        {"241 bytes", a100 + "bcdefghijklmnopqrstuvwxyzBCDEFGHIJKLMNOPQ" + a100, a100 + "[...]" + a100 + "."},
        // Appended: g++ 12 at -O3 warns falsely of "'" + a temporary string.
        {"a long quoted text", std::string("'").append(1000, '1') + bad,
         std::string("'").append(99, '1') + "[...]" + std::string(63, '1') + bad + "."},
        {"a long message ending in a bracket", std::string(300, 'a') + ")",
         a100 + "[...]" + std::string(99, 'a') + ")"},
        // Bytes 99 and 100 are one character; the end's first byte (index
        // 200 of 300) is the middle of another.
        {"UTF-8 characters at both cuts",
         std::string(99, 'a') + "\xC3\xA9" + std::string(98, 'b') + euro + std::string(98, 'c'),
         std::string(99, 'a') + "[...]" + std::string(98, 'c') + "."},
        // Not UTF-8: a run of bytes from 128 to 191 gives up three at most.
        {"a code page's high bytes", std::string(300, '\xBF'),
         std::string(97, '\xBF') + "[...]" + std::string(97, '\xBF') + "."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.shown, FailureDisplayText(row.message));
    }
}

// A RunFailure is shown whole, past a NUL byte that ends its what(); every
// other failure in the program's own words.
TEST(CurrentFailureDisplayTest, ShowsWhatWasThrown)
{
    const auto shown = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return CurrentFailureDisplay();
        }
    };
    const std::string quoted = std::string("'1\0x'", 5) + " is not a valid floating point value";
    const struct {
        const char* name;
        FailureDisplay display;
        std::string text;
        FailureSource source;
    } rows[] = {
        {"a run's failure", shown(RunFailure(FailureCause::kNotANumber, quoted)), quoted + ".", FailureSource::kRun},
        {"a standard exception", shown(std::runtime_error("Out of paper")), "Out of paper.", FailureSource::kOther},
        {"an allocation", shown(std::bad_alloc()), std::string(std::bad_alloc().what()) + ".", FailureSource::kOther},
        {"no exception", shown(42), "Unexpected failure of an unknown kind.", FailureSource::kOther},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text, row.display.text);
        EXPECT_EQ(row.source, row.display.source);
    }
}

}  // namespace
}  // namespace csvtotav
