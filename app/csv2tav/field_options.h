#pragma once

// The texts a user gives a run beside its files, read alike by every front
// end: the field options (separator, columns) and the colour code. Each
// front end names its own controls ("--columns" on the command line,
// "Columns x,y" on the page); a problem is said in those names.

#include <optional>
#include <string>
#include <string_view>

#include "point_fields.h"

namespace csvtotav {

// How a front end names the controls that take these texts.
struct OptionNames {
    std::string_view fieldSeparator;
    std::string_view columns;
    std::string_view decimalSeparator;
    std::string_view colorCode;
    std::string_view quote;
};

inline constexpr OptionNames kCommandLineNames{"--field-separator", "--columns", "--decimal-separator", "--color",
                                               "--quote"};

// The quote choice's text for "a quote is an ordinary byte".
inline constexpr std::string_view kQuoteChoiceNone = "none";

// Sets layout.separator from one byte or "tab" (none: the option was given
// no text at all). The double quote, CR, LF and the bytes of number texts
// (digits, "+", "-", "e", "E") are refused. Gives the problem, or "".
// Example: "ab" gives "--field-separator needs one byte, or \"tab\"; 'ab'
// is 2 bytes"; "e" gives "--field-separator cannot be 'e': digits, \"+\",
// \"-\", \"e\" and \"E\" are part of numbers, which it would split".
std::string ReadFieldSeparator(std::optional<std::string_view> text, FieldLayout& layout, const OptionNames& names);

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

}  // namespace csvtotav
