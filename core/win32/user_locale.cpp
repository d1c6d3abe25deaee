#include "user_locale.h"

#include <climits>

#include <windows.h>

#include "win32/code_page.h"
#include "win32/text.h"

namespace csvtotav {

namespace {

// The text in the code page, where each of its characters has bytes of its
// own there: the bytes must read back as the very same text, which rules
// out the default character and every best fit, whichever way the system
// (or wine) makes them.
std::optional<std::string> InCodePage(UINT codePage, std::wstring_view text)
{
    if (text.empty()) {
        return std::string();
    }
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    // Code page 65001 (UTF-8) takes no best-fit flag; it holds every
    // character but an unpaired surrogate, which it is told to refuse.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), length, bytes.data(), size, nullptr, nullptr);
    const int back = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (back != length) {
        return std::nullopt;
    }
    std::wstring readBack(static_cast<std::size_t>(back), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, readBack.data(), back);
    if (readBack != text) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::string UserDecimalSeparatorItem()
{
    char item[2] = {};
    // The length with the terminator, or 0 for a failure: no such setting,
    // or one of two or more characters, which does not fit.
    const int length = GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, item, sizeof item);
    return length > 0 ? std::string(item) : std::string();
}

void FollowUserDefaultLocale() { SetThreadLocale(GetUserDefaultLCID()); }

std::optional<MissingLocale> MissingNumericLocale() { return std::nullopt; }

std::string ToAnsiCodePageWithEscapes(std::string_view utf8)
{
    const UINT codePage = GetACP();
    const std::wstring text = WideFromUtf8(utf8);
    if (std::optional<std::string> bytes = InCodePage(codePage, text)) {
        return *std::move(bytes);
    }
    std::string result;
    std::size_t length = 1;
    for (std::size_t start = 0; start < text.size(); start += length) {
        const bool pair =
            IS_HIGH_SURROGATE(text[start]) && start + 1 < text.size() && IS_LOW_SURROGATE(text[start + 1]);
        length = pair ? 2 : 1;
        const std::wstring_view character = std::wstring_view(text).substr(start, length);
        if (const std::optional<std::string> bytes = InCodePage(codePage, character)) {
            result += *bytes;
            continue;
        }
        const char32_t codePoint =
            pair ? 0x10000 + ((char32_t{text[start]} - 0xD800) << 10) + (char32_t{text[start + 1]} - 0xDC00)
                 : char32_t{text[start]};
        constexpr char kHex[] = "0123456789ABCDEF";
        std::string digits;
        for (char32_t rest = codePoint; rest != 0 || digits.size() < 4; rest >>= 4) {
            digits.insert(digits.begin(), kHex[rest & 0xF]);
        }
        result += "\\u{" + digits + "}";
    }
    return result;
}

std::optional<std::string> ToAnsiCodePage(std::string_view utf8, std::string& refusal)
{
    const UINT codePage = GetACP();
    const std::wstring text = WideFromUtf8(utf8);
    if (std::optional<std::string> bytes = InCodePage(codePage, text)) {
        return bytes;
    }
    // Character by character, to name the first one the code page lacks; a
    // surrogate pair is one character.
    std::size_t start = 0;
    std::size_t length = 1;
    for (; start < text.size(); start += length) {
        length = IS_HIGH_SURROGATE(text[start]) && start + 1 < text.size() && IS_LOW_SURROGATE(text[start + 1]) ? 2 : 1;
        if (!InCodePage(codePage, std::wstring_view(text).substr(start, length))) {
            break;
        }
    }
    const std::string character =
        start < text.size() ? Utf8FromWide(std::wstring_view(text).substr(start, length)) : "";
    refusal = "'" + character + "' in '" + std::string(utf8) + "' is not a character of the ANSI code page " +
              std::to_string(codePage);
    return std::nullopt;
}

std::optional<std::string> RunTextFromUser(std::string_view text, std::string& refusal)
{
    return ToAnsiCodePage(text, refusal);
}

}  // namespace csvtotav
