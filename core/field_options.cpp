/*
 * Reads the quote choice into a FieldLayout, taking only the exact texts '"' and "none".
 */
#include "field_options.h"

namespace csvtotav {

std::string ReadQuoteChoice(std::string_view text, FieldLayout& layout)
{
    if (text == "\"" || text == kQuoteChoiceNone) {
        // Quoting is on only for the double quote.
        layout.quoting = text != kQuoteChoiceNone;
        return "";
    }
    std::string problem = "takes '\"' or \"";
    problem.append(kQuoteChoiceNone).append("\", not '").append(text).append("'");
    return problem;
}

}  // namespace csvtotav
