#include "win32/text_conversion.h"

#include <algorithm>
#include <climits>

#include <windows.h>

namespace csvtotav::ui {

namespace {

// The system's conversion, which replaces what it cannot convert by U+FFFD
// (or, towards UTF-8, an unpaired surrogate by its replacement); a text
// longer than its calls take gives the empty text.
std::wstring WideFrom(UINT codePage, std::string_view text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int bytes = static_cast<int>(text.size());
    std::wstring wide(
        static_cast<std::size_t>(std::max(0, MultiByteToWideChar(codePage, 0, text.data(), bytes, nullptr, 0))), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), bytes, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

}  // namespace

std::wstring Wide(std::string_view text) { return WideFrom(CP_UTF8, text); }

std::wstring WideFromAnsiCodePage(std::string_view text) { return WideFrom(CP_ACP, text); }

std::string Utf8(std::wstring_view text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int units = static_cast<int>(text.size());
    std::string utf8(static_cast<std::size_t>(std::max(
                         0, WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr))),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), units, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

}  // namespace csvtotav::ui
