#pragma once

// How texts cross between the layer and Windows: the layer's 8-bit texts
// (captions, the boxes' texts, its own messages, file names) are UTF-8, the
// encoding of the core's file names on Windows; the system's wide calls take
// UTF-16. The texts of the run (a typed text as it takes it, a point list's
// bytes, and so the run's messages) are in the ANSI code page.

#include <string>
#include <string_view>

namespace csvtotav::ui {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring Wide(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string Utf8(std::wstring_view text);

// A text of the run as the ANSI code page reads it, as the system does (no
// byte is refused). Example: in code page 1252 the bytes "K", E9 give "Ké".
std::wstring WideFromAnsiCodePage(std::string_view text);

}  // namespace csvtotav::ui
