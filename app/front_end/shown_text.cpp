/*
 * Makes text safe to show by walking it one UTF-8 sequence at a time. Utf8SequenceLength checks
 * each sequence, CodePoint decodes it, and IsInvisible looks it up by binary search in the
 * generated range table. ForEachShownCharacter turns each character into its escape or its own
 * bytes. EscapeForTerminal and EscapeNameForTerminal both use it and differ only in how they treat
 * a backslash. ShownPieces cuts such escaped output back into one piece per shown character.
 */
#include "shown_text.h"

#include <algorithm>
#include <iterator>

namespace csvtotav {

namespace {

// Tab, LF and CR get letter escapes; any other byte becomes \x and two upper-case hex digits, high
// nibble first, so byte 27 gives \x1B.
void AppendEscape(std::string& out, unsigned char byte)
{
    switch (byte) {
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    default:
        break;
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// kInvisibleCharacters: ascending, disjoint ranges.
#include "invisible_characters.inc"

}  // namespace

bool IsInvisible(char32_t c)
{
    const auto* const end = std::end(kInvisibleCharacters);
    // The comparator finds the first range that starts after c, so only the range before it can
    // hold c. With ranges [5,7] and [10,12], c = 11 lands past the end, and 11 <= 12 holds; c = 8
    // lands on [10,12], and 8 > 7 fails.
    const auto* const range = std::upper_bound(std::begin(kInvisibleCharacters), end, c,
                                               [](char32_t value, const CodePointRange& r) { return value < r.first; });
    return range != std::begin(kInvisibleCharacters) && c <= std::prev(range)->last;
}

std::string_view InvisibleCharactersUnicodeVersion() { return kInvisibleCharactersUnicodeVersion; }

namespace {

// Calls `show` with what each character of the text is shown as, in order:
// its escape, or its own bytes.
enum class Backslash {
    kDoubled,  // so that the text's own "\x1B" cannot pass for an escape
    kAsItIs,   // in Windows file names, where it separates folders
};

template <typename Show>
void ForEachShownCharacter(std::string_view text, Backslash backslash, Show show)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string escape;
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        const auto lead = static_cast<unsigned char>(text[0]);
        // Two bytes led by 0xC2 with a second byte below 0xA0 encode U+0080 to U+009F, the C1
        // controls.
        const bool control = (length == 1 && (lead < 0x20 || lead == 0x7F)) ||
                             (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0);
        escape.clear();
        if (length == 0 || control) {
            // A C1 control is escaped byte by byte, like an invalid byte.
            const std::size_t taken = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < taken; ++i) {
                AppendEscape(escape, static_cast<unsigned char>(text[i]));
            }
            show(std::string_view(escape));
            text.remove_prefix(taken);
            continue;
        }
        if (lead == '\\') {
            show(std::string_view(backslash == Backslash::kDoubled ? "\\\\" : "\\"));
        } else if (const char32_t c = CodePoint(text.substr(0, length)); length > 1 && IsInvisible(c)) {
            escape = "\\u{";
            const int digits = c > 0xFFFF ? 5 : 4;
            for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
                escape += kHex[(c >> shift) & 0xF];
            }
            escape += '}';
            show(std::string_view(escape));
        } else {
            show(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;   // the range of the second byte, which rules out
    unsigned char high = 0xBF;  // overlong forms, surrogates and beyond U+10FFFF
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // 0xE0 needs 0xA0 or more to refuse overlong forms, and 0xED stops at 0x9F to refuse
        // surrogates; 0xF0 and 0xF4 likewise bound four-byte forms to U+10000 to U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size test comes first, so byte(1) is never read past the end.
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

char32_t CodePoint(std::string_view sequence)
{
    char32_t c = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() > 1) {
        // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. For "é" (C3 A9), 0xC3 & 0x1F = 3, and (3 << 6) | 0x29 = 0xE9.
        c &= 0xFF >> (sequence.size() + 1);
        for (std::size_t i = 1; i < sequence.size(); ++i) {
            c = (c << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
        }
    }
    return c;
}

std::vector<std::string_view> ShownPieces(std::string_view shown)
{
    std::vector<std::string_view> pieces;
    while (!shown.empty()) {
        std::size_t length = std::max<std::size_t>(Utf8SequenceLength(shown), 1);
        if (shown[0] == '\\' && shown.size() >= 2) {
            // An unclosed "\u{" (none is made) is taken to the end.
            length = shown[1] == 'x' ? 4 : shown[1] == 'u' ? std::min(shown.find('}'), shown.size() - 1) + 1 : 2;
        }
        // This caps a piece at the text that is left when an escape is cut off at the end.
        length = std::min(length, shown.size());
        pieces.push_back(shown.substr(0, length));
        shown.remove_prefix(length);
    }
    return pieces;
}

std::string EscapeForTerminal(std::string_view text)
{
    std::string out;
    // The size is only a lower bound, since escapes can only make the text longer.
    out.reserve(text.size());
    ForEachShownCharacter(text, Backslash::kDoubled, [&out](std::string_view piece) { out += piece; });
    return out;
}

std::string EscapeNameForTerminal(std::string_view name)
{
#ifdef _WIN32
    constexpr Backslash kNameBackslash = Backslash::kAsItIs;
#else
    constexpr Backslash kNameBackslash = Backslash::kDoubled;
#endif
    std::string out;
    out.reserve(name.size());
    ForEachShownCharacter(name, kNameBackslash, [&out](std::string_view piece) { out += piece; });
    return out;
}

}  // namespace csvtotav
