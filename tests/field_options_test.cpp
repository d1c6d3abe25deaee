/*
 * Checks two things, each in both front ends' wording. First, how FieldOptions turns the given
 * options into a field layout, or refuses them. Second, how FailureHint picks advice for a failed
 * run. FieldOptions takes the option names of one front end, and its setters return "" when they
 * accept a value or a refusal text otherwise. Layout() then reports the resulting layout.
 * FailureHint combines a RunFailure with the run's layout, decimal character and option names to
 * produce a hint, or "".
 */
#include "field_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "point_fields.h"
#include "run_failure.h"

namespace csvtotav {
namespace {

// Any field option given reads fields, and only then; each front end's
// refusals are in its own words.
TEST(FieldOptionsTest, AnyOptionGivenReadsFields)
{
    // With no field option given, Layout() is empty, so the run reads lines rather than fields.
    EXPECT_FALSE(FieldOptions(kCommandLineNames).Layout());

    // Header() alone switches to field mode; the separator, never set here, stays at ','.
    FieldOptions header(kPageNames);
    header.Header();
    ASSERT_TRUE(header.Layout());
    EXPECT_TRUE(header.Layout()->header);
    EXPECT_EQ(',', header.Layout()->separator);

    FieldOptions quote(kCommandLineNames);
    // "none" is accepted and turns quoting off in the layout.
    EXPECT_EQ("", quote.Quote("none"));
    ASSERT_TRUE(quote.Layout());
    EXPECT_FALSE(quote.Layout()->quoting);

    FieldOptions both(kPageNames);
    // Options given one after another add up in one layout: "tab" stands for the tab byte, and
    // Columns "E,N" names x's column E.
    EXPECT_EQ("", both.Separator("tab"));
    EXPECT_EQ("", both.Columns("E,N"));
    ASSERT_TRUE(both.Layout());
    EXPECT_EQ('\t', both.Layout()->separator);
    EXPECT_EQ("E", both.Layout()->x.name);

    // "ab" is two bytes, so it is refused. The refusal names the option as each front end shows
    // it: the flag on the command line, the label on the page.
    EXPECT_EQ("--field-separator needs one byte, or \"tab\"; 'ab' is 2 bytes",
              FieldOptions(kCommandLineNames).Separator("ab"));
    EXPECT_EQ("Field separator needs one byte, or \"tab\"; 'ab' is 2 bytes", FieldOptions(kPageNames).Separator("ab"));
}

// A hint is chosen by the failure's cause, file and line and by the run's
// options, never by its message, and said in each front end's words.
TEST(FailureHintTest, ByCauseInEachFrontEndsWords)
{
    const std::string mark(kByteOrderMark);
    const RunFailure markedNumber = RunFailure::NotANumber(mark + "12.5").At(FailureFile::kPointList, 1);
    const RunFailure notClosed(FailureCause::kQuoteNotClosed, "Quoted field not closed by the end of the data",
                               FailureFile::kPointList, 3);
    const RunFailure notEnding(FailureCause::kQuoteNotEndingField,
                               "The quote opened on line 1 closes before 'r', not at a field separator or a line end",
                               FailureFile::kPointList, 3);
    // lines is no layout (line mode), fields is the default layout with quoting on, and unquoted
    // has quoting off.
    const std::optional<FieldLayout> lines;
    const std::optional<FieldLayout> fields = FieldLayout{};
    FieldLayout unquoted;
    unquoted.quoting = false;
    struct Row {
        const char* name;
        RunFailure failure;
        std::optional<FieldLayout> fields;
        char decimal;
        const OptionNames& names;
        std::string hint;
    };
    const Row rows[] = {
        {"mark, csv2tav", markedNumber, lines, '.', kCommandLineNames,
         "the file starts with a byte-order mark, which field mode drops: add --header if its first line names the "
         "columns, else --columns 1,2"},
        {"mark, page", markedNumber, lines, '.', kPageNames,
         "the file starts with a byte-order mark, which the field options drop: tick Header line if its first line "
         "names the columns, else give Columns x,y 1,2"},
        // The default field separator would be refused under a decimal comma.
        {"mark under a decimal comma, csv2tav", markedNumber, lines, ',', kCommandLineNames,
         "the file starts with a byte-order mark, which field mode drops: add --field-separator \";\" --header if its "
         "first line names the columns, else --field-separator \";\""},
        {"mark under a decimal comma, page", markedNumber, lines, ',', kPageNames,
         "the file starts with a byte-order mark, which the field options drop: give Field separator \";\" and tick "
         "Header line if its first line names the columns, else give Field separator \";\""},
        {"quote not closed, csv2tav", notClosed, fields, '.', kCommandLineNames,
         "where the file's quotes are text (it has no quoted fields), read it with --quote none"},
        {"quote not ending its field, page", notEnding, fields, ',', kPageNames,
         "where the file's quotes are text (it has no quoted fields), give Quotes none"},
        // None applies.
        {"mark on line 2", markedNumber.At(FailureFile::kPointList, 2), lines, '.', kCommandLineNames, ""},
        {"mark in field mode", markedNumber, fields, '.', kCommandLineNames, ""},
        {"the box size", RunFailure::NotANumber(mark + "1"), lines, '.', kPageNames, ""},
        {"a message that only looks like a number's",
         RunFailure(FailureCause::kTooFewFields, "'" + mark + "1' is not a valid floating point value",
                    FailureFile::kPointList, 1),
         lines, '.', kCommandLineNames, ""},
        {"quotes already text", notEnding, unquoted, '.', kCommandLineNames, ""},
        {"a quote failure read as lines", notClosed, lines, '.', kCommandLineNames, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With a ',' decimal, the mark hint adds a ';' field separator, because the default ','
        // would be refused.
        EXPECT_EQ(row.hint, FailureHint(row.failure, row.fields, row.decimal, row.names));
    }
}

}  // namespace
}  // namespace csvtotav
