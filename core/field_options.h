#pragma once

// Field mode's choices as a user types them (csv2tav's options, the
// browser page's boxes), read one way wherever they are typed, so that each
// takes the same texts and refuses them in the same words.

#include <string>
#include <string_view>

#include "point_fields.h"

namespace csvtotav {

// The quote choice: a double quote (quoted fields, the default) or "none"
// (a quote is an ordinary byte, and every field separator splits).
inline constexpr std::string_view kQuoteChoiceNone = "none";

// Sets layout.quoting from the text of the quote choice and gives "", or
// gives the problem in a few words, to follow the choice's name, and leaves
// the layout as it was. Example: "none" clears quoting; "'" gives
// "takes '\"' or \"none\", not '''".
std::string ReadQuoteChoice(std::string_view text, FieldLayout& layout);

}  // namespace csvtotav
