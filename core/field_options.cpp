#include "field_options.h"

namespace csvtotav {

std::string ReadQuoteChoice(std::string_view text, FieldLayout& layout)
{
    if (text == "\"" || text == kQuoteChoiceNone) {
        layout.quoting = text != kQuoteChoiceNone;
        return "";
    }
    return "takes '\"' or \"" + std::string(kQuoteChoiceNone) + "\", not '" + std::string(text) + "'";
}

}  // namespace csvtotav
