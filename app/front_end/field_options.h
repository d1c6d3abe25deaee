#pragma once

// The texts a user gives a run beside its files, read alike by every front
// end: the field options (separator, columns, quotes, header) and the colour
// code; and the hints a failed run gains toward the options that read its
// file. Each front end names its own controls ("--columns" on the command
// line, "Columns x,y" on the page); a problem or a hint is said in those
// names.

#include <optional>
#include <string>
#include <string_view>

#include "point_fields.h"
#include "run_failure.h"

namespace csvtotav {

// How a front end names the controls that take these texts, and how it
// asks for a setting in a hint.
struct OptionNames {
    enum class Style {
        kCommandLine,  // options added to a command: `add --columns 1,2 --header`
        kForm,         // boxes given and ticked: `give Columns x,y 1,2 and tick Header line`
    };
    Style style;
    std::string_view fieldSeparator;
    std::string_view columns;
    std::string_view decimalSeparator;
    std::string_view colorCode;
    std::string_view quote;
    std::string_view header;
    std::string_view fieldModeDrops;  // reading fields drops a mark: "field mode drops", "the field options drop"
};

inline constexpr OptionNames kCommandLineNames{.style = OptionNames::Style::kCommandLine,
                                               .fieldSeparator = "--field-separator",
                                               .columns = "--columns",
                                               .decimalSeparator = "--decimal-separator",
                                               .colorCode = "--color",
                                               .quote = "--quote",
                                               .header = "--header",
                                               .fieldModeDrops = "field mode drops"};

inline constexpr OptionNames kPageNames{.style = OptionNames::Style::kForm,
                                        .fieldSeparator = "Field separator",
                                        .columns = "Columns x,y",
                                        .decimalSeparator = "Decimal separator",
                                        .colorCode = "Tav color code",
                                        .quote = "Quotes",
                                        .header = "Header line",
                                        .fieldModeDrops = "the field options drop"};

// The quote choice's text for "a quote is an ordinary byte".
inline constexpr std::string_view kQuoteChoiceNone = "none";

// Sets layout.separator from one byte or "tab" (none: the option was given
// no text at all). The double quote, CR, LF and the bytes of number texts
// (digits, "+", "-", "e", "E") are refused. Gives the problem, or "".
// Example: "ab" gives "--field-separator needs one byte, or \"tab\"; 'ab'
// is 2 bytes"; "e" gives "--field-separator cannot be 'e': digits, \"+\",
// \"-\", \"e\" and \"E\" are part of numbers, which it would split".
// `shown`: the text as the user typed it, where the run's bytes of it are
// another encoding's (csv2tav on Windows); a problem quotes it.
std::string ReadFieldSeparator(std::optional<std::string_view> text, FieldLayout& layout, const OptionNames& names,
                               std::optional<std::string_view> shown = std::nullopt);

// The field options as a front end takes them, one at a time and in any
// order, each refused in its own words. Given any of them, a line is read as
// fields; given none, it is split at its last comma, as the window reads it.
class FieldOptions {
public:
    explicit FieldOptions(const OptionNames& names)
        : names_(names)
    {
    }

    // Each as the function of its option below; none: the option was given
    // without a text. Gives the problem, or "".
    std::string Separator(std::optional<std::string_view> text, std::optional<std::string_view> shown = std::nullopt);
    std::string Columns(std::optional<std::string_view> text);
    std::string Quote(std::optional<std::string_view> text);
    void Header();

    // The layout to read fields with, or none where no option was given.
    std::optional<FieldLayout> Layout() const;

private:
    const OptionNames& names_;
    FieldLayout layout_;
    bool given_ = false;
};

// Sets layout.x and layout.y from "X,Y", each a column number from 1 to
// kMostFields or a header name; the only comma parts them, so a name that
// holds one is chosen by its number instead. Gives the problem, or "".
std::string ReadColumns(std::optional<std::string_view> text, FieldLayout& layout, const OptionNames& names);

// Sets layout.quoting from the quote choice: a double quote (quoted fields,
// the default) or kQuoteChoiceNone (a quote is an ordinary byte, and every
// field separator splits). Gives the problem, or "".
// Example: "x" gives "--quote takes '\"' or \"none\", not 'x'".
std::string ReadQuoteChoice(std::optional<std::string_view> text, FieldLayout& layout, const OptionNames& names);

// The problem of a field separator that is the decimal separator too, or "".
std::string SeparatorClash(char fieldSeparator, char decimalSeparator, const OptionNames& names);

// The colour text goes into the script's COLOR line as it stands, so a
// line end in it would add a line of its own to the script, and any other
// control byte is no part of a colour code either. Gives the problem, or "".
// Example: "7\n2" gives "--color cannot hold a control byte (below 32), but
// holds byte 10 (LF)".
std::string ColorTextProblem(std::string_view text, const OptionNames& names);

// A few words toward the options that read the file, for a failed run:
// chosen by the failure's cause, its file and line, and the run's field
// layout (none: lines) and decimal separator; in the front end's names. In
// lower case and without a full stop, for the front end to show as a line
// or a sentence; empty where no hint applies.
// - A spreadsheet's "CSV UTF-8" export read as lines: its first number text
//   starts with the byte-order mark, which only field mode drops. Under a
//   decimal comma such an export has ";" between its fields, and the default
//   field separator would be refused.
// - A quote that stands for a letter (a file without quoting) read as
//   opening a quoted field.
// Example: a line-mode failure on line 1 of "\xEF\xBB\xBF12.5", "." for the
// decimal separator, in kCommandLineNames, gives "the file starts with a
// byte-order mark, which field mode drops: add --header if its first line
// names the columns, else --columns 1,2".
std::string FailureHint(const RunFailure& failure, const std::optional<FieldLayout>& fields, char decimalSeparator,
                        const OptionNames& names);

}  // namespace csvtotav
