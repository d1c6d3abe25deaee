#pragma once

// How texts cross between the layer and Windows: the layer's 8-bit texts
// (captions, typed texts, messages, file names) are UTF-8, the encoding of
// the core's file names on Windows; the system's wide calls take UTF-16.

#include <string>
#include <string_view>

namespace csvtotav::ui {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring Wide(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string Utf8(std::wstring_view text);

}  // namespace csvtotav::ui
