/*
 * Converts between UTF-8 and UTF-16 through the Windows conversion calls, each function in two
 * passes: a measuring call with no buffer, then a call that fills a string of exactly that size.
 * The replacing conversions give the empty string for empty, oversized or failed input; the strict
 * one keeps failure apart from the empty text.
 */
#include "win32/text.h"

#include <climits>

#include <windows.h>

namespace csvtotav {

std::wstring WideFromUtf8(std::string_view text)
{
    // The calls take an int length, so a longer text cannot be passed and gives the empty result.
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // With an explicit length no terminator is counted, so the size is the exact number of wide
    // units.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), size);
    }
    return result;
}

std::optional<std::wstring> WideFromUtf8Strict(std::string_view text)
{
    if (text.empty()) {
        return std::wstring();
    }
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    const int length = static_cast<int>(text.size());
    // With MB_ERR_INVALID_CHARS an invalid byte makes this measuring call return 0, so the refusal
    // comes before any buffer is made.
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0) {
        return std::nullopt;
    }
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, result.data(), size);
    return result;
}

std::string Utf8FromWide(std::wstring_view text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), size, nullptr, nullptr);
    }
    return result;
}

}  // namespace csvtotav
