/*
 * Writes a double as text into out, within kPictureNumberRoom bytes, and returns the byte count;
 * no NUL is added.
 */
#include "number_picture_text.h"

#include <charconv>

namespace csvtotav {

std::size_t ShortestNumberText(char* out, double value)
{
    return std::to_chars(out, out + kPictureNumberRoom, value).ptr - out;
}

std::size_t LabelNumberText(char* out, double value)
{
    // Twelve significant digits in general form: 0.1 + 0.2 gives "0.3", where the shortest form
    // gives "0.30000000000000004".
    return std::to_chars(out, out + kPictureNumberRoom, value, std::chars_format::general, 12).ptr - out;
}

}  // namespace csvtotav
