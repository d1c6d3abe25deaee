#include "number_picture_text.h"

#include <fmt/compile.h>
#include <fmt/format.h>

// The digits come from fmt (its Dragonbox for the shortest ones), in every
// build alike: the standard library's floating-point to_chars is missing
// from some (libc++ 13, Emscripten's), and a picture must be the same bytes
// wherever it is drawn.

namespace csvtotav {

std::size_t ShortestNumberText(char* out, double value)
{
    return static_cast<std::size_t>(fmt::format_to(out, FMT_COMPILE("{}"), value) - out);
}

std::size_t LabelNumberText(char* out, double value)
{
    return static_cast<std::size_t>(fmt::format_to(out, FMT_COMPILE("{:.12g}"), value) - out);
}

}  // namespace csvtotav
