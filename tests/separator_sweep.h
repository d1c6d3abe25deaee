#pragma once

// What the sweeps draw from: every one of the 256 bytes as the decimal
// separator, and random number texts and point list lines written with it.
// A shortcut holds for every separator the user's settings or
// --decimal-separator can give, not only for "." and ",".

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace csvtotav::test {

// Bytes that mean something to a number text or a point list line besides
// being the separator: skipped (blank), ending a text (NUL), read before or
// after the separator (digits, signs, "E", "e"), splitting a line (","),
// dropped (CR), ending a line (LF) or the data (26); and bytes near them: a
// tab, the text generator's stray "x", and bytes above 127, negative as a
// char.
inline constexpr std::string_view kAwkwardSeparators(
    " \0\r\n\x1a,+-eEx\t\x80\xff"
    "0123456789",
    24);

inline bool IsAwkwardSeparator(char separator) { return kAwkwardSeparators.find(separator) != std::string_view::npos; }

// Every byte with the number of cases a sweep gives it: `common` for "."
// and ",", `awkward` for the bytes above, `ordinary` for the rest.
inline std::vector<std::pair<char, int>> SeparatorSweep(int common, int awkward, int ordinary)
{
    std::vector<std::pair<char, int>> sweep;
    for (int byte = 0; byte < 256; ++byte) {
        const char separator = static_cast<char>(byte);
        const int cases = separator == '.' || separator == ',' ? common
                          : IsAwkwardSeparator(separator)      ? awkward
                                                               : ordinary;
        sweep.emplace_back(separator, cases);
    }
    return sweep;
}

// `digits` random digits appended to `text`, the separator before the one
// at `separatorAt` (after the last where it is `digits`; none where it is
// -1).
inline void AppendRandomDigits(std::mt19937_64& random, std::string& text, int digits, int separatorAt, char separator)
{
    for (int i = 0; i < digits; ++i) {
        if (i == separatorAt) {
            text += separator;
        }
        // Runs of nines and zeros reach the carries and the exact ties.
        const std::uint64_t kind = random() % 8;
        text += kind == 0 ? '9' : kind == 1 ? '0' : static_cast<char>('0' + random() % 10);
    }
    if (separatorAt == digits) {
        text += separator;
    }
}

// A number text of the shapes the coordinate shortcut takes and of those
// just outside it: up to 21 digits (19 is the shortcut's limit), the
// separator anywhere or nowhere, a sign or none, now and then a blank
// before or after, an exponent, a stray byte, a NUL inside, the separator
// first or twice.
inline std::string RandomNumberText(std::mt19937_64& random, char separator)
{
    std::string text;
    const std::uint64_t shape = random();
    if (shape % 3 == 0) {
        text += (shape >> 2) % 2 ? '-' : '+';
    }
    const int digits = static_cast<int>((shape >> 4) % 22);
    const int separatorAt = static_cast<int>((shape >> 12) % (digits + 2)) - 1;  // -1: none
    AppendRandomDigits(random, text, digits, separatorAt, separator);
    switch ((shape >> 20) % 20) {
    case 0:
        text += "e-3";
        break;
    case 1:
        text = ' ' + text;
        break;
    case 2:
        text += 'x';
        break;
    case 3:
        text.insert(text.size() / 2, 1, '\0');
        break;
    case 4:
        text += ' ';
        break;
    case 5:
        text = separator + text;
        break;
    case 6:
        text.insert(text.size() / 2, 1, separator);
        break;
    default:
        break;
    }
    return text;
}

// Point list bytes of `lines` lines: mostly "x,y" of random number texts,
// among them empty lines, lines without a comma or with two, a CR inside a
// line, and now and then a 26 at a line's start; ended by LF, CR LF, LF CR
// or a lone CR (which joins two lines), the last line now and then by
// nothing.
inline std::string RandomPointList(std::mt19937_64& random, char separator, int lines)
{
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
        const std::string x = RandomNumberText(random, separator);
        const std::string y = RandomNumberText(random, separator);
        switch (random() % 24) {
        case 0:
            break;
        case 1:
            bytes += x;
            break;
        case 2:
            bytes += x + ',' + y + ',' + RandomNumberText(random, separator);
            break;
        case 3:
            bytes += x + '\r' + ',' + y;
            break;
        case 4:
            bytes += (random() % 8 == 0 ? "\x1a" : "") + x + ',' + y;
            break;
        default:
            bytes += x + ',' + y;
            break;
        }
        if (i + 1 == lines && random() % 4 == 0) {
            break;
        }
        switch (random() % 10) {
        case 0:
            bytes += "\r\n";
            break;
        case 1:
            bytes += "\n\r";
            break;
        case 2:
            bytes += '\r';
            break;
        default:
            bytes += '\n';
            break;
        }
    }
    return bytes;
}

}  // namespace csvtotav::test
