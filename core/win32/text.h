#pragma once

// UTF-8 and UTF-16 on Windows, for the texts the system's wide calls take and
// give: the programs' own texts are UTF-8. Two policies. Replacing, for texts
// that are shown: bytes that are not UTF-8 become U+FFFD, and so do unpaired
// surrogates. Strict, for file names: a name that is not UTF-8 is refused,
// since a replaced name would be another file's.

#include <optional>
#include <string>
#include <string_view>

namespace csvtotav {

std::wstring WideFromUtf8(std::string_view text);

std::string Utf8FromWide(std::wstring_view text);

// Nothing where the text is not UTF-8 or is longer than the wide calls take
// (INT_MAX bytes); the empty text gives the empty name.
std::optional<std::wstring> WideFromUtf8Strict(std::string_view text);

}  // namespace csvtotav
