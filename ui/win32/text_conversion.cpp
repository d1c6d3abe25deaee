#include "win32/text_conversion.h"

#include <climits>

#include <windows.h>

#include "win32/text.h"

namespace csvtotav::ui {

std::wstring Wide(std::string_view text) { return WideFromUtf8(text); }

std::string Utf8(std::wstring_view text) { return Utf8FromWide(text); }

std::wstring WideFromAnsiCodePage(std::string_view text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, result.data(), size);
    return result;
}

}  // namespace csvtotav::ui
