#pragma once

// UTF-8 and UTF-16 on Windows, for the texts the system's wide calls take and
// give: the programs' own texts are UTF-8. Replacing, never refusing: bytes
// that are not UTF-8 become U+FFFD, and so do unpaired surrogates. (A file
// name is refused instead, by the file layer's own conversion.)

#include <string>
#include <string_view>

namespace csvtotav {

std::wstring WideFromUtf8(std::string_view text);

std::string Utf8FromWide(std::wstring_view text);

}  // namespace csvtotav
