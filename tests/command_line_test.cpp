/*
 * Tests the command-line parser and the planning built on it. ParseCommandLine turns argument
 * texts into a CommandLine, which holds an action, option texts and point list names; a usageError
 * text is empty when the arguments are accepted. FieldSeparatorProblem, DefaultBoxScriptName and
 * PlanJobs then work from that parsed line. Texts such as the box size and colour code are kept as
 * given, for the run to judge. On Windows the UTF-8 arguments are converted to bytes of the ANSI
 * code page, and tests whose bytes belong to code page 1252 skip on any other page.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace csvtotav {
namespace {

// Takes the vector by value, so each test can pass a braced list of literals.
ParsedCommandLine Parse(std::vector<std::string_view> arguments) { return ParseCommandLine(arguments); }

TEST(ParseCommandLine, TakesOptionsAndTextsExactlyAsGiven)
{
    // "-o -" names standard output as the box script, and "-q" is the short form that sets quiet.
    const ParsedCommandLine parsed = Parse({"--size", "", "--color", " 7 2 ", "--decimal-separator", ",",
                                            "--block-size", "128", "-q", "--svg", "p.svg", "points.csv", "-o", "-"});
    ASSERT_EQ(parsed.usageError, "");
    const CommandLine& line = parsed.commandLine;
    EXPECT_EQ(line.action, CommandLine::Action::Run);
    EXPECT_EQ(line.boxSizeText, "");  // the empty text reaches the run, which refuses it
    EXPECT_EQ(line.colorCodeText, " 7 2 ");
    EXPECT_EQ(line.decimalSeparator, ',');
    EXPECT_EQ(line.blockSize, 128u);
    EXPECT_TRUE(line.quiet);
    EXPECT_EQ(line.svg, "p.svg");
    EXPECT_EQ(line.pointLists, std::vector<std::string>{"points.csv"});
    EXPECT_EQ(line.boxScript, "-");
}

TEST(ParseCommandLine, Defaults)
{
    const ParsedCommandLine parsed = Parse({"a.csv", "b.csv"});
    ASSERT_EQ(parsed.usageError, "");
    const CommandLine& line = parsed.commandLine;
    // Without options the size and colour texts are "10" and "72". No decimal separator and no box
    // script name are set, and the field layout stays empty.
    EXPECT_EQ(line.boxSizeText, "10");
    EXPECT_EQ(line.colorCodeText, "72");
    EXPECT_FALSE(line.decimalSeparator.has_value());
    EXPECT_EQ(line.blockSize, kCommandLineBlockSize);
    EXPECT_FALSE(line.quiet);
    EXPECT_FALSE(line.boxScript.has_value());
}

TEST(ParseCommandLine, InlineValuesAndEndOfOptions)
{
    // An inline value may begin with '-' or be empty. After "--", every argument is a point list
    // name, even one that looks like an option.
    const ParsedCommandLine parsed = Parse({"--size=-2.5", "--color=", "--", "-weird.csv", "--size"});
    ASSERT_EQ(parsed.usageError, "");
    EXPECT_EQ(parsed.commandLine.boxSizeText, "-2.5");
    EXPECT_EQ(parsed.commandLine.colorCodeText, "");
    EXPECT_EQ(parsed.commandLine.pointLists, (std::vector<std::string>{"-weird.csv", "--size"}));
}

#ifdef _WIN32
// The script and the point list are read in the ANSI code page, and the
// arguments come in UTF-8: the texts the run takes are converted.
TEST(ParseCommandLine, RunTextsInTheAnsiCodePage)
{
    // The expected bytes below belong to code page 1252, so they mean nothing under another page.
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the rows are for code page 1252, not " << GetACP();
    }
    // Two UTF-8 characters of several bytes each become one code-page byte each.
    EXPECT_EQ(Parse({"--color", "\xC3\xA9\xE2\x82\xAC", "a.csv"}).commandLine.colorCodeText, "\xE9\x80");
    // A character the code page lacks is refused, quoted in its UTF-8 bytes.
    EXPECT_EQ(Parse({"--color=a\xCE\xA9", "a.csv"}).usageError,
              "--color: '\xCE\xA9' in 'a\xCE\xA9' is not a character of the ANSI code page 1252.");
    // A header saved in the code page: "H\xF6he" is "Höhe".
    const std::optional<FieldLayout> fields =
        Parse({"--columns", "Rechtswert,H\xC3\xB6he", "a.csv"}).commandLine.fields;
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->x.name, "Rechtswert");
    EXPECT_EQ(fields->y.name, "H\xF6he");
    EXPECT_EQ(Parse({"--columns=x,\xCE\xA9", "a.csv"}).usageError,
              "--columns: '\xCE\xA9' in 'x,\xCE\xA9' is not a character of the ANSI code page 1252.");
    // Not a number either way, but its failure quotes it as the code page reads it.
    EXPECT_EQ(Parse({"--size", "1\xC3\xA4", "a.csv"}).commandLine.boxSizeText, "1\xE4");
    EXPECT_EQ(Parse({"--size=1\xCE\xA9", "a.csv"}).usageError,
              "--size: '\xCE\xA9' in '1\xCE\xA9' is not a character of the ANSI code page 1252.");
    // A separator is one byte of the code page: "\xA7" is "§".
    const ParsedCommandLine section = Parse({"--field-separator", "\xC2\xA7", "--decimal-separator=\xC2\xA7", "a.csv"});
    ASSERT_EQ(section.usageError, "");
    ASSERT_TRUE(section.commandLine.fields.has_value());
    EXPECT_EQ(section.commandLine.fields->separator, '\xA7');
    EXPECT_EQ(section.commandLine.decimalSeparator, '\xA7');
    // The length is counted after conversion: four UTF-8 bytes are reported as 2 bytes, while the
    // message quotes the argument as typed.
    EXPECT_EQ(Parse({"--field-separator", "\xC2\xA7\xC2\xA7", "a.csv"}).usageError,
              "--field-separator needs one byte, or \"tab\"; '\xC2\xA7\xC2\xA7' is 2 bytes");
    EXPECT_EQ(Parse({"--decimal-separator", "\xC2\xA7\xC2\xA7", "a.csv"}).usageError,
              "--decimal-separator needs one byte; '\xC2\xA7\xC2\xA7' is 2 bytes");
    // A character outside the code page fails conversion before the length is checked, so the
    // conversion message wins.
    EXPECT_EQ(Parse({"--decimal-separator", "\xCE\xA9", "a.csv"}).usageError,
              "--decimal-separator: '\xCE\xA9' in '\xCE\xA9' is not a character of the ANSI code page 1252.");
}

// The header of a German spreadsheet export, in code page 1252, and a name
// typed as the user sees it.
TEST(PlanJobs, ColumnNamesMatchAHeaderInTheAnsiCodePage)
{
    if (GetACP() != 1252) {
        GTEST_SKIP() << "for code page 1252, not " << GetACP();
    }
    test::TempDir dir;
    const std::string points = dir.File("d.csv");
    // A header with a code-page byte, ';' between fields and ',' as the decimal separator in the
    // data line.
    test::WriteBytes(points, "Rechtswert;H\xF6he\r\n3512345,678;101,5\r\n");
    // The column name is typed in UTF-8 and must match the header only after conversion. An empty
    // usageError shows that planning found both columns.
    const Plan plan = PlanJobs(
        Parse({"--field-separator", ";", "--header", "--columns", "Rechtswert,H\xC3\xB6he", points}).commandLine);
    EXPECT_EQ(plan.usageError, "");
}
#endif

TEST(ParseCommandLine, HelpAndVersionWinOverEverythingAfterThem)
{
    // Help is taken before the unknown option after it is looked at, so no usage error is raised.
    EXPECT_EQ(Parse({"--help", "--no-such-option"}).commandLine.action, CommandLine::Action::Help);
    EXPECT_EQ(Parse({"-h"}).commandLine.action, CommandLine::Action::Help);
    EXPECT_EQ(Parse({"--version"}).commandLine.action, CommandLine::Action::Version);
    EXPECT_EQ(Parse({"--help"}).usageError, "");
#ifdef _WIN32
    // As Windows programs take it; "?" is no character of a file name there.
    EXPECT_EQ(Parse({"/?"}).commandLine.action, CommandLine::Action::Help);
    // "/?" gives Help even after a point list name.
    EXPECT_EQ(Parse({"a.csv", "/?", "--no-such-option"}).commandLine.action, CommandLine::Action::Help);
#else
    // Elsewhere "/?" is an ordinary path and becomes a point list.
    EXPECT_EQ(Parse({"/?"}).commandLine.pointLists, std::vector<std::string>{"/?"});
#endif
}

// A locale may give any byte, so the option takes any byte, "-", blank, CR
// and LF included (a NUL cannot stand in an argument). On Windows the
// argument is the byte's character of the ANSI code page, in UTF-8.
TEST(ParseCommandLine, AnyOneByteIsADecimalSeparator)
{
    // Byte 0 is skipped, since an argument cannot hold a NUL.
    for (int byte = 1; byte < 256; ++byte) {
        const std::string separator(1, static_cast<char>(byte));
        std::string argument = separator;
#ifdef _WIN32
        wchar_t character = 0;
        // On Windows the argument must be the byte's character in UTF-8, so the byte goes through
        // the wide form first.
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, separator.data(), 1, &character, 1) != 1) {
            continue;  // a byte the code page leaves undefined
        }
        char utf8[4] = {};
        // WideCharToMultiByte returns the count of UTF-8 bytes written, at most 4 here, which sets
        // the argument's length.
        argument.assign(utf8, static_cast<std::size_t>(
                                  WideCharToMultiByte(CP_UTF8, 0, &character, 1, utf8, sizeof utf8, nullptr, nullptr)));
#endif
        const ParsedCommandLine parsed = Parse({"--decimal-separator", argument, "a.csv"});
        ASSERT_EQ(parsed.usageError, "") << "byte " << byte;
        EXPECT_EQ(parsed.commandLine.decimalSeparator, separator[0]) << "byte " << byte;
    }
}

TEST(ParseCommandLine, UsageErrors)
{
// One text shared by the six rows for the bytes of number texts.
#define NUMBER_BYTES "digits, \"+\", \"-\", \"e\" and \"E\" are part of numbers, which it would split"
    const struct {
        std::vector<std::string_view> arguments;
        std::string_view error;
    } rows[] = {
        {{}, "no point list file given"},
        {{"--no-such-option", "a.csv"}, "unknown option '--no-such-option'"},
        {{"a.csv", "--size"}, "--size needs a text"},
        {{"a.csv", "--color"}, "--color needs a text"},
        // The COLOR line is one line: no line end, nor any other control byte.
        {{"a.csv", "--color", "72\r\nERASE ALL"},
         "--color cannot hold a control byte (below 32), but holds byte 13 (CR)"},
        {{"a.csv", "--color=7\n2"}, "--color cannot hold a control byte (below 32), but holds byte 10 (LF)"},
        {{"a.csv", "--color", "\x1B[31m"}, "--color cannot hold a control byte (below 32), but holds byte 27 (ESC)"},
        {{"a.csv", "--color", "7\x1F"}, "--color cannot hold a control byte (below 32), but holds byte 31"},
        {{"a.csv", "--decimal-separator", ",."}, "--decimal-separator needs one byte; ',.' is 2 bytes"},
        {{"a.csv", "--decimal-separator", ""}, "--decimal-separator needs one byte; '' is 0 bytes"},
#ifndef _WIN32  // where "\xC3\xA9" ("é") is one byte of the ANSI code page
        {{"a.csv", "--decimal-separator", "\xC3\xA9"}, "--decimal-separator needs one byte; '\xC3\xA9' is 2 bytes"},
        {{"a.csv", "--field-separator", "\xC3\xA9"},
         "--field-separator needs one byte, or \"tab\"; '\xC3\xA9' is 2 bytes"},
#endif
        {{"a.csv", "--decimal-separator"}, "--decimal-separator needs one byte"},
        {{"a.csv", "--block-size", "0"}, "--block-size needs a number of bytes from 1 to 16777216"},
        {{"a.csv", "--block-size", "16777217"}, "--block-size needs a number of bytes from 1 to 16777216"},
        {{"a.csv", "--block-size", "12k"}, "--block-size needs a number of bytes from 1 to 16777216"},
        {{"a.csv", "--block-size", "99999999999999999999999"},
         "--block-size needs a number of bytes from 1 to 16777216"},
        {{"a.csv", "-o", ""}, "-o needs a file name"},
        {{"a.csv", "b.csv", "-o", "x.scr"}, "-o names one box script, but 2 point list files were given"},
        {{"a.csv", "b.csv", "--svg", "p.svg"}, "--svg needs exactly one point list file"},
        {{"-"}, "reading standard input needs -o SCRIPT"},
        {{"-", "a.csv"}, "'-' (standard input) cannot be one of several point list files"},
        {{"a.csv", "-o", "-", "--svg", "-"}, "the box script and the preview cannot both go to standard output"},
        {{"--quiet=yes", "a.csv"}, "--quiet takes no value"},
        {{"a.csv", "--field-separator", ";;"}, "--field-separator needs one byte, or \"tab\"; ';;' is 2 bytes"},
        {{"a.csv", "--field-separator", ""}, "--field-separator needs one byte, or \"tab\"; '' is 0 bytes"},
        {{"a.csv", "--field-separator"}, "--field-separator needs one byte, or \"tab\""},
        {{"a.csv", "--field-separator", "\""}, "--field-separator cannot be the double quote, CR or LF"},
        {{"a.csv", "--field-separator", "\n"}, "--field-separator cannot be the double quote, CR or LF"},
        {{"a.csv", "--field-separator", "\r"}, "--field-separator cannot be the double quote, CR or LF"},
        // The bytes of number texts, each ("." passes, where it is none).
        {{"a.csv", "--field-separator", "0"}, "--field-separator cannot be '0': " NUMBER_BYTES},
        {{"a.csv", "--field-separator", "9"}, "--field-separator cannot be '9': " NUMBER_BYTES},
        {{"a.csv", "--field-separator", "+"}, "--field-separator cannot be '+': " NUMBER_BYTES},
        {{"a.csv", "--field-separator", "-"}, "--field-separator cannot be '-': " NUMBER_BYTES},
        {{"a.csv", "--field-separator", "e"}, "--field-separator cannot be 'e': " NUMBER_BYTES},
        {{"a.csv", "--field-separator", "E"}, "--field-separator cannot be 'E': " NUMBER_BYTES},
#undef NUMBER_BYTES
        {{"a.csv", "--quote"}, "--quote needs '\"' or \"none\""},
        {{"a.csv", "--quote", "'"}, "--quote takes '\"' or \"none\", not '''"},
        {{"a.csv", "--quote=None"}, "--quote takes '\"' or \"none\", not 'None'"},
        {{"a.csv", "--header=yes"}, "--header takes no value"},
    };
    // The trace prints the argument list, so a failing row can be found among the many.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        EXPECT_EQ(Parse(row.arguments).usageError, row.error);
    }
    // The upper bound itself, 16777216, is accepted; the rows above refuse 0, 16777217, a suffix
    // and an overflowing number with one message.
    EXPECT_EQ(Parse({"a.csv", "--block-size", "16777216"}).usageError, "");
}

TEST(ParseCommandLine, AnyFieldOptionReadsFields)
{
    // Without any field option no layout is made, and lines are read another way.
    EXPECT_FALSE(Parse({"a.csv"}).commandLine.fields.has_value());
    const struct {
        std::vector<std::string_view> arguments;
        char separator;
        bool header;
        FieldColumn x;
        FieldColumn y;
        bool quoting = true;
    } rows[] = {
        {{"--header"}, ',', true, {1, ""}, {2, ""}},
        {{"--quote", "none"}, ',', false, {1, ""}, {2, ""}, false},
        {{"--quote=\"", "--field-separator", ";"}, ';', false, {1, ""}, {2, ""}},
        {{"--field-separator", ";"}, ';', false, {1, ""}, {2, ""}},
        {{"--field-separator=tab"}, '\t', false, {1, ""}, {2, ""}},
        {{"--field-separator", "t"}, 't', false, {1, ""}, {2, ""}},
        {{"--field-separator", "."}, '.', false, {1, ""}, {2, ""}},  // where "," is the decimal separator
        // Each option at its default value asks for fields all the same.
        {{"--field-separator", ","}, ',', false, {1, ""}, {2, ""}},
        {{"--columns", "1,2"}, ',', false, {1, ""}, {2, ""}},
        {{"--quote", "\""}, ',', false, {1, ""}, {2, ""}},
        {{"--columns", "E,N"}, ',', false, {0, "E"}, {0, "N"}},
        {{"--columns=007, y"}, ',', false, {7, ""}, {0, " y"}},  // a name is taken as given
        {{"--columns", "67108865,1"}, ',', false, {kMostFields, ""}, {1, ""}},
    };
    // Each row's arguments get "a.csv" appended, since a point list is required.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        std::vector<std::string_view> arguments = row.arguments;
        arguments.push_back("a.csv");
        const ParsedCommandLine parsed = Parse(arguments);
        ASSERT_EQ(parsed.usageError, "");
        ASSERT_TRUE(parsed.commandLine.fields.has_value());
        const FieldLayout& fields = *parsed.commandLine.fields;
        EXPECT_EQ(fields.separator, row.separator);
        EXPECT_EQ(fields.header, row.header);
        EXPECT_EQ(fields.x.number, row.x.number);
        EXPECT_EQ(fields.x.name, row.x.name);
        EXPECT_EQ(fields.y.number, row.y.number);
        EXPECT_EQ(fields.y.name, row.y.name);
        EXPECT_EQ(fields.quoting, row.quoting);
    }
    // Two columns, apart by the only comma, numbered from 1 up to the most
    // fields a line can hold.
    for (const std::string_view columns : {"1", "1,2,3", ",2", "1,", "0,1", "67108866,1", "99999999999999999999,1"}) {
        SCOPED_TRACE(columns);
        EXPECT_EQ(Parse({"a.csv", "--columns", columns}).usageError,
                  "--columns needs X,Y: two column numbers from 1 to 67108865, or names from the header line");
    }
}

TEST(FieldSeparatorProblem, TheTwoSeparatorsMustDiffer)
{
    const std::string both =
        "the field separator and the decimal separator are both ','; set one apart with "
        "--field-separator or --decimal-separator";
    // The clash needs a field layout whose separator equals the decimal separator passed in.
    EXPECT_EQ(FieldSeparatorProblem(Parse({"--header", "a.csv"}).commandLine, ','), both);
    EXPECT_EQ(FieldSeparatorProblem(Parse({"--header", "a.csv"}).commandLine, '.'), "");
    EXPECT_EQ(FieldSeparatorProblem(Parse({"--field-separator", ";", "a.csv"}).commandLine, ','), "");
    EXPECT_EQ(FieldSeparatorProblem(Parse({"a.csv"}).commandLine, ','), "");  // lines, split at the last comma
}

TEST(DefaultBoxScriptName, ReplacesTheExtensionOfTheLastComponent)
{
    const struct {
        std::string_view pointList;
        std::string_view boxScript;
    } rows[] = {
        {"points.csv", "points.scr"},
        {"points", "points.scr"},
        {"data/points.CSV", "data/points.scr"},
        {"my.points.txt", "my.points.scr"},
        {"v1.2/points", "v1.2/points.scr"},  // a dot in a folder is no extension
        {".points", ".points.scr"},          // nor is a leading dot
        {"dir/.points", "dir/.points.scr"},
        {"points.", "points.scr"},
        {"points.scr", "points.scr"},  // the run then refuses to replace its own input
#ifdef _WIN32
        {"v1.2\\points", "v1.2\\points.scr"},  // "\" separates folders too
        {"dir\\.points", "dir\\.points.scr"},
        {"C:points.csv", "C:points.scr"},  // "points.csv" in drive C's current folder
        {"C:.points", "C:.points.scr"},
        {"simple.csv.", "simple.scr"},  // the name Windows opens: simple.csv
        {"data\\simple.csv. .", "data\\simple.scr"},
        {"\\\\?\\C:\\simple.csv.", "\\\\?\\C:\\simple.csv.scr"},  // taken as it is
#else
        {"simple.csv.", "simple.csv.scr"},
        {"v1.2\\points", "v1.scr"},  // "\" is a byte of a name like any other
#endif
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pointList);
        // A missing extension gets ".scr" added. On Windows, trailing dots and blanks are dropped
        // first, and a "\\?\" path is taken literally. Elsewhere a backslash is a plain byte, so
        // "v1.2\points" has the extension ".2\points".
        EXPECT_EQ(DefaultBoxScriptName(row.pointList), row.boxScript);
    }
}

TEST(PlanJobs, NamesEachBoxScriptAndTheStandardStreams)
{
    // One job per point list, in the given order, each box script named as DefaultBoxScriptName
    // names it.
    std::vector<Job> jobs = PlanJobs(Parse({"a.csv", "dir/b"}).commandLine).jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].pointList, "a.csv");
    EXPECT_EQ(jobs[0].boxScript, "a.scr");
    EXPECT_EQ(jobs[0].shownName, "a.csv");
    EXPECT_EQ(jobs[0].shownBoxScript, "a.scr");
    EXPECT_EQ(jobs[1].boxScript, "dir/b.scr");

    // "-" maps to the standard stream names, shown to the user as "standard input" and "standard
    // output".
    jobs = PlanJobs(Parse({"-", "-o", "-"}).commandLine).jobs;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].pointList, StandardInputName());
    EXPECT_EQ(jobs[0].boxScript, StandardOutputName());
    EXPECT_EQ(jobs[0].shownName, "standard input");
    EXPECT_EQ(jobs[0].shownBoxScript, "standard output");
}

}  // namespace
}  // namespace csvtotav
