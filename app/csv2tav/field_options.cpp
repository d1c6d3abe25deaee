/*
 * Reads the option texts a front end gives a run beside its files into a FieldLayout, and checks
 * the colour text. Each function gives a problem worded with the front end's own control names
 * from OptionNames, or "" where the text is accepted. ReadFieldSeparator refuses bytes that would
 * split a number, but the decimal separator is only checked later by SeparatorClash, once both
 * separators are known. ParseColumn is the shared reader behind ReadColumns.
 */
#include "field_options.h"

namespace csvtotav {

namespace {

// A column number (from 1 to kMostFields) or a header name.
bool ParseColumn(std::string_view text, FieldColumn& column)
{
    if (text.empty()) {
        return false;
    }
    // Any byte other than a digit makes the whole text a header name with number 0, so "2a" is a
    // name, and a name made only of digits cannot be chosen by name.
    if (text.find_first_not_of("0123456789") != std::string_view::npos) {
        column = FieldColumn{0, std::string(text)};
        return true;
    }
    std::size_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::size_t>(c - '0');
        // Checking after each digit keeps the sum from overflowing, since value never grows past
        // kMostFields before the next multiply.
        if (value > kMostFields) {
            return false;
        }
    }
    column = FieldColumn{value, {}};
    // "0" and "00" parse to 0 and are refused here, since columns count from 1.
    return value >= 1;
}

}  // namespace

std::string ReadFieldSeparator(std::optional<std::string_view> text, FieldLayout& layout, const OptionNames& names)
{
    const std::string needs = std::string(names.fieldSeparator) + " needs one byte, or \"tab\"";
    if (!text) {
        return needs;
    }
    // "tab" is the only text longer than one byte that is accepted.
    if (text->size() != 1 && *text != "tab") {
        return needs + "; '" + std::string(*text) + "' is " + std::to_string(text->size()) + " bytes";
    }
    const char separator = *text == "tab" ? '\t' : text->front();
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
        // There must be exactly one comma, so "1,2,3" is refused. Because && stops at the first
        // failure, Y is not parsed when X fails.
        if (comma != std::string_view::npos && text->find(',', comma + 1) == std::string_view::npos &&
            ParseColumn(text->substr(0, comma), layout.x) && ParseColumn(text->substr(comma + 1), layout.y)) {
            return "";
        }
    }
    // No text, a wrong count of commas and a bad column all give this same message.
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
        // A double quote turns quoting on, and "none" turns it off.
        layout.quoting = *text != kQuoteChoiceNone;
        return "";
    }
    return problem.append(" takes '\"' or \"").append(kQuoteChoiceNone).append("\", not '").append(*text).append("'");
}

std::string SeparatorClash(char fieldSeparator, char decimalSeparator, const OptionNames& names)
{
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
        // Bytes from 32 up, including 127 and every byte of UTF-8 text, are let through.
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
        // Any other control byte is shown by its number alone, so byte 7 gives "holds byte 7".
        default:
            break;
        }
        // Only the first control byte in the text is reported.
        return std::string(names.colorCode) + " cannot hold a control byte (below 32), but holds byte " +
               std::to_string(byte) + name;
    }
    return "";
}

}  // namespace csvtotav
