#include "number_picture_text.h"

#include <emscripten.h>

// libc++ 13 has no floating-point std::to_chars: the texts come from
// JavaScript's own Number to String, which gives the shortest digits that
// read back as the same double, as to_chars does. Only the form may differ
// (1e15 is "1e+15" there, "1000000000000000" here), which any SVG reader
// takes; no text is longer than 25 bytes.

namespace {

// clang-format off
EM_JS(int, WriteShortestText, (char* out, double value), {
    const text = String(value);
    for (let i = 0; i < text.length; i++) HEAPU8[out + i] = text.charCodeAt(i);
    return text.length;
});

// toPrecision rounds the exact value to 12 digits; Number then drops the
// trailing zeros it leaves.
EM_JS(int, WriteLabelText, (char* out, double value), {
    const text = String(Number(value.toPrecision(12)));
    for (let i = 0; i < text.length; i++) HEAPU8[out + i] = text.charCodeAt(i);
    return text.length;
});
// clang-format on

}  // namespace

namespace csvtotav {

std::size_t ShortestNumberText(char* out, double value)
{
    return static_cast<std::size_t>(WriteShortestText(out, value));
}

std::size_t LabelNumberText(char* out, double value)
{
    return static_cast<std::size_t>(WriteLabelText(out, value));
}

}  // namespace csvtotav
