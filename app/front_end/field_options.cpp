/*
 * Reads the options that lay out a point list's fields (separator, X and Y columns, quoting,
 * header line) into a FieldLayout. Each reader returns an empty string on success, or else a
 * message that names the option as OptionNames spells it, for a command line or for a form.
 * FieldOptions records that any option was tried, so that Layout gives no layout when none was.
 * Free functions check a separator clash and color text, and FailureHint turns a point-list
 * failure into advice phrased with Ask.
 */
#include "field_options.h"

#include <initializer_list>

namespace csvtotav {

namespace {

// A column number (from 1 to kMostFields) or a header name.
bool ParseColumn(std::string_view text, FieldColumn& column)
{
    if (text.empty()) {
        return false;
    }
    // Any non-digit makes the text a header name with column 0: "x1" is a name and "12" is a
    // number.
    if (text.find_first_not_of("0123456789") != std::string_view::npos) {
        column = FieldColumn{0, std::string(text)};
        return true;
    }
    std::size_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::size_t>(c - '0');
        // The check after each digit stops at the first value past kMostFields, so a long run of
        // digits cannot overflow.
        if (value > kMostFields) {
            return false;
        }
    }
    column = FieldColumn{value, {}};
    // "0" and "00" parse but fail, because columns count from 1.
    return value >= 1;
}

// One setting a hint asks for: an option with its value, or one that takes
// none (a flag, a box to tick).
struct Setting {
    std::string_view name;
    std::string_view value;  // empty for a flag
    bool quoted = false;     // a value a shell would take apart: written in double quotes
};

// The settings, asked for as the front end asks: on a command line `verb`
// and the options ("add --header --columns 1,2"; no verb: the options
// alone), on a form each setting given or ticked ("give Columns x,y 1,2 and
// tick Header line").
std::string Ask(const OptionNames& names, std::string_view verb, std::initializer_list<Setting> settings)
{
    std::string text;
    const bool commandLine = names.style == OptionNames::Style::kCommandLine;
    // With no verb, only the options are written, as in "--columns 1,2".
    if (commandLine && !verb.empty()) {
        text.append(verb);
    }
    for (const Setting& setting : settings) {
        if (!text.empty()) {
            text.append(commandLine ? " " : " and ");
        }
        if (!commandLine) {
            text.append(setting.value.empty() ? "tick " : "give ");
        }
        text.append(setting.name);
        if (!setting.value.empty()) {
            text.append(" ");
            // A quoted value gets double quotes around it: a separator of ";" is written as the
            // option name followed by ";" in quotes.
            text.append(setting.quoted ? "\"" : "").append(setting.value).append(setting.quoted ? "\"" : "");
        }
    }
    return text;
}

}  // namespace

std::string FieldOptions::Separator(std::optional<std::string_view> text, std::optional<std::string_view> shown)
{
    // given_ is set even when the read fails, so Layout reports options as given once any option
    // was tried.
    given_ = true;
    return ReadFieldSeparator(text, layout_, names_, shown);
}

std::string FieldOptions::Columns(std::optional<std::string_view> text)
{
    given_ = true;
    return ReadColumns(text, layout_, names_);
}

std::string FieldOptions::Quote(std::optional<std::string_view> text)
{
    given_ = true;
    return ReadQuoteChoice(text, layout_, names_);
}

void FieldOptions::Header()
{
    given_ = true;
    layout_.header = true;
}

std::optional<FieldLayout> FieldOptions::Layout() const
{
    // With no option given there is no layout, and the caller goes by its own default.
    if (!given_) {
        return std::nullopt;
    }
    return layout_;
}

std::string ReadFieldSeparator(std::optional<std::string_view> text, FieldLayout& layout, const OptionNames& names,
                               std::optional<std::string_view> shown)
{
    const std::string needs = std::string(names.fieldSeparator) + " needs one byte, or \"tab\"";
    if (!text) {
        return needs;
    }
    // The length in the message counts bytes of the raw text; shown only changes how that text is
    // printed, so "ab" gives "'ab' is 2 bytes".
    if (text->size() != 1 && *text != "tab") {
        return needs + "; '" + std::string(shown.value_or(*text)) + "' is " + std::to_string(text->size()) + " bytes";
    }
    const char separator = *text == "tab" ? '\t' : text->front();
    // These bytes would break quoted fields and the splitting into lines.
    if (separator == '"' || separator == '\r' || separator == '\n') {
        return std::string(names.fieldSeparator) + " cannot be the double quote, CR or LF";
    }
    // A byte of every kind of number text would split a field inside its
    // number ("1e-5" at "e"): no file has such a separator by design. (The
    // decimal separator is refused apart, once it is known.)
    if ((separator >= '0' && separator <= '9') || separator == '+' || separator == '-' || separator == 'e' ||
        separator == 'E') {
        return std::string(names.fieldSeparator) + " cannot be '" + std::string(1, separator) +
               "': digits, \"+\", \"-\", \"e\" and \"E\" are part of numbers, which it would split";
    }
    layout.separator = separator;
    return "";
}

std::string ReadColumns(std::optional<std::string_view> text, FieldLayout& layout, const OptionNames& names)
{
    if (text) {
        const std::size_t comma = text->find(',');
        // Exactly one comma, with both sides parsing: "1,2" and "x,y" pass, while "1,2,3" and "12"
        // fail.
        if (comma != std::string_view::npos && text->find(',', comma + 1) == std::string_view::npos &&
            ParseColumn(text->substr(0, comma), layout.x) && ParseColumn(text->substr(comma + 1), layout.y)) {
            return "";
        }
    }
    return std::string(names.columns) + " needs X,Y: two column numbers from 1 to " + std::to_string(kMostFields) +
           ", or names from the header line";
}

std::string ReadQuoteChoice(std::optional<std::string_view> text, FieldLayout& layout, const OptionNames& names)
{
    std::string problem(names.quote);
    if (!text) {
        return problem.append(" needs '\"' or \"").append(kQuoteChoiceNone).append("\"");
    }
    if (*text == "\"" || *text == kQuoteChoiceNone) {
        // '"' turns quoting on and kQuoteChoiceNone turns it off.
        layout.quoting = *text != kQuoteChoiceNone;
        return "";
    }
    return problem.append(" takes '\"' or \"").append(kQuoteChoiceNone).append("\", not '").append(*text).append("'");
}

std::string SeparatorClash(char fieldSeparator, char decimalSeparator, const OptionNames& names)
{
    // Equal separators would make every decimal number split into two fields.
    if (fieldSeparator != decimalSeparator) {
        return "";
    }
    return "the field separator and the decimal separator are both '" + std::string(1, decimalSeparator) +
           "'; set one apart with " + std::string(names.fieldSeparator) + " or " + std::string(names.decimalSeparator);
}

std::string ColorTextProblem(std::string_view text, const OptionNames& names)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 32 up pass, including UTF-8 bytes; the first control byte found is reported.
        if (byte >= 32) {
            continue;
        }
        std::string name;
        switch (byte) {
        case '\0':
            name = " (NUL)";
            break;
        case '\t':
            name = " (tab)";
            break;
        case '\n':
            name = " (LF)";
            break;
        case '\r':
            name = " (CR)";
            break;
        case 27:
            name = " (ESC)";
            break;
        default:
            break;
        }
        return std::string(names.colorCode) + " cannot hold a control byte (below 32), but holds byte " +
               std::to_string(byte) + name;
    }
    return "";
}

std::string FailureHint(const RunFailure& failure, const std::optional<FieldLayout>& fields, char decimalSeparator,
                        const OptionNames& names)
{
    // Only failures in the point list get a hint; every other file gets none.
    if (failure.File() != FailureFile::kPointList) {
        return "";
    }
    // A byte-order mark shows when no field options were given and the first line's text, read as
    // a number, starts with it.
    if (!fields && failure.Line() == 1 && failure.Cause() == FailureCause::kNotANumber &&
        failure.Text().starts_with(kByteOrderMark)) {
        std::string hint = "the file starts with a byte-order mark, which ";
        hint.append(names.fieldModeDrops).append(": ");
        // With a decimal comma the comma cannot separate fields (SeparatorClash refuses that), so
        // both suggestions add a semicolon separator.
        if (decimalSeparator == ',') {
            const Setting semicolon{names.fieldSeparator, ";", true};
            return hint.append(Ask(names, "add", {semicolon, {names.header, {}}}))
                .append(" if its first line names the columns, else ")
                .append(Ask(names, "", {semicolon}));
        }
        return hint.append(Ask(names, "add", {{names.header, {}}}))
            .append(" if its first line names the columns, else ")
            .append(Ask(names, "", {{names.columns, "1,2"}}));
    }
    const bool quoteFailure =
        failure.Cause() == FailureCause::kQuoteNotClosed || failure.Cause() == FailureCause::kQuoteNotEndingField;
    // A quote failure while quoting is on suggests reading the file with quoting off.
    if (fields && fields->quoting && quoteFailure) {
        return "where the file's quotes are text (it has no quoted fields), " +
               Ask(names, "read it with", {{names.quote, kQuoteChoiceNone}});
    }
    return "";
}

}  // namespace csvtotav
