#include "messages.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "console.h"
#include "failure_display.h"
#include "file_system.h"

namespace csvtotav {

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0 where
// its first byte begins none (a stray continuation byte, an overlong form, a
// surrogate, a code point above U+10FFFF, or a sequence cut short).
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
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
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
    const auto* const range = std::upper_bound(std::begin(kInvisibleCharacters), end, c,
                                               [](char32_t value, const CodePointRange& r) { return value < r.first; });
    return range != std::begin(kInvisibleCharacters) && c <= std::prev(range)->last;
}

std::string_view InvisibleCharactersUnicodeVersion() { return kInvisibleCharactersUnicodeVersion; }

namespace {

// The code point of one valid UTF-8 sequence of one to four bytes.
char32_t CodePoint(std::string_view sequence)
{
    char32_t c = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() > 1) {
        c &= 0xFF >> (sequence.size() + 1);
        for (std::size_t i = 1; i < sequence.size(); ++i) {
            c = (c << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
        }
    }
    return c;
}

// Columns a valid UTF-8 character takes on a terminal: two for the East
// Asian wide and full-width ranges (CJK, Hangul, full-width forms, emoji),
// one for every other.
std::size_t ColumnsOf(std::string_view character)
{
    const char32_t c = CodePoint(character);
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

// The valid UTF-8 text as its characters, each with its columns.
std::vector<std::pair<std::string_view, std::size_t>> Characters(std::string_view text)
{
    std::vector<std::pair<std::string_view, std::size_t>> characters;
    while (!text.empty()) {
        const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(text), 1);
        characters.emplace_back(text.substr(0, length), ColumnsOf(text.substr(0, length)));
        text.remove_prefix(length);
    }
    return characters;
}

std::size_t ColumnsOf(const std::vector<std::pair<std::string_view, std::size_t>>& characters)
{
    std::size_t columns = 0;
    for (const auto& character : characters) {
        columns += character.second;
    }
    return columns;
}

// Calls `show` with what each character of the text is shown as, in order:
// its escape, or its own bytes.
template <typename Show>
void ForEachShownCharacter(std::string_view text, Show show)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string escape;
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        const auto lead = static_cast<unsigned char>(text[0]);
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
            // So that the data's own "\x1B" cannot pass for an escape.
            show(std::string_view("\\\\"));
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

// A shown text (EscapeForTerminal's or ShownRunText's) cut into what each
// character or escape shows as. Every backslash there starts an escape,
// since the text's own are doubled: \\, \t, \x1B or \u{FEFF}.
std::vector<std::string_view> ShownPieces(std::string_view shown)
{
    std::vector<std::string_view> pieces;
    while (!shown.empty()) {
        std::size_t length = std::max<std::size_t>(Utf8SequenceLength(shown), 1);
        if (shown[0] == '\\' && shown.size() >= 2) {
            // An unclosed "\u{" (none is made) is taken to the end.
            length = shown[1] == 'x' ? 4 : shown[1] == 'u' ? std::min(shown.find('}'), shown.size() - 1) + 1 : 2;
        }
        length = std::min(length, shown.size());
        pieces.push_back(shown.substr(0, length));
        shown.remove_prefix(length);
    }
    return pieces;
}

// The start of the shown text `start` and the end of the shown text `end`,
// each of whole pieces (escapes and characters) and at most `each` bytes,
// with kElisionMark between them.
std::string JoinedEnds(std::string_view start, std::string_view end, std::size_t each)
{
    std::string out;
    for (const std::string_view piece : ShownPieces(start)) {
        if (out.size() + piece.size() > each) {
            break;
        }
        out += piece;
    }
    const std::vector<std::string_view> endPieces = ShownPieces(end);
    std::size_t first = endPieces.size();
    for (std::size_t kept = 0; first > 0 && kept + endPieces[first - 1].size() <= each; --first) {
        kept += endPieces[first - 1].size();
    }
    out += kElisionMark;
    for (std::size_t i = first; i < endPieces.size(); ++i) {
        out += endPieces[i];
    }
    return out;
}

// The bytes each end may take where a shown text must fit in `room` bytes
// with kElisionMark between its ends.
std::size_t EachEnd(std::size_t room)
{
    return std::min(kShownMessageEnd, (room - std::min(room, kElisionMark.size())) / 2);
}

// A text of the run as ShownRunText shows it, and where that is longer than
// `room` bytes, its start and its end, each of whole escapes and characters
// and at most kShownMessageEnd bytes, with kElisionMark between them: a
// message of control bytes grows up to four times as it is shown. Only the
// text's ends are read, so a message quoting a line of 64 MiB costs no more.
std::string ShownRunTextWithin(std::string_view text, std::size_t room)
{
    // Each byte shows as one at least, so no more than kLongestShownMessage
    // bytes at either end can be shown; a few more let the end's first
    // character start where one starts.
    constexpr std::size_t kLookedAt = kLongestShownMessage + 4;
    const bool whole = text.size() <= 2 * kLookedAt;
    const std::string start = ShownRunText(whole ? text : text.substr(0, kLookedAt));
    if (whole && start.size() <= room) {
        return start;
    }
    const std::string end = whole ? start : ShownRunText(text.substr(text.size() - kLookedAt));
    return JoinedEnds(start, end, EachEnd(room));
}

}  // namespace

std::string EscapeForTerminal(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    ForEachShownCharacter(text, [&out](std::string_view piece) { out += piece; });
    return out;
}

std::string BoundedMessage(std::string_view shown)
{
    if (shown.size() <= kLongestShownMessage) {
        return std::string(shown);
    }
    return JoinedEnds(shown, shown, EachEnd(kLongestShownMessage));
}

std::string ProgressText(std::string_view name, std::string_view status, std::size_t columns)
{
    constexpr std::string_view kPrefix = "csv2tav: ";
    constexpr std::string_view kCut = "...";
    const std::string shownName = EscapeForTerminal(name);
    std::string text = std::string(kPrefix) + shownName + std::string(status);
    if (columns == 0 || ColumnsOf(Characters(text)) < columns) {
        return text;
    }
    // The figures matter most, then the name's end (which tells files
    // apart), then the program's name: each is given up in turn, the last
    // column left free.
    const std::size_t statusColumns = ColumnsOf(Characters(status));
    for (const std::string_view prefix : {kPrefix, std::string_view()}) {
        // With the program's name, a column of the name's end at least.
        const std::size_t fixed = prefix.size() + kCut.size() + statusColumns;
        if (fixed + (prefix.empty() ? 0 : 1) > columns - 1) {
            continue;
        }
        std::size_t room = columns - 1 - fixed;
        const auto nameCharacters = Characters(shownName);
        std::size_t start = nameCharacters.size();
        while (start > 0 && nameCharacters[start - 1].second <= room) {
            room -= nameCharacters[--start].second;
        }
        text = std::string(prefix) + std::string(kCut);
        for (std::size_t i = start; i < nameCharacters.size(); ++i) {
            text += nameCharacters[i].first;
        }
        return text + std::string(status);
    }
    // Not even that fits: the figures alone, cut at their end.
    std::string_view figures = status;
    if (figures.starts_with(": ")) {
        figures.remove_prefix(2);
    }
    std::string cut;
    std::size_t used = 0;
    for (const auto& character : Characters(figures)) {
        if (used + character.second > columns - 1) {
            break;
        }
        cut += character.first;
        used += character.second;
    }
    return cut;
}

std::size_t ProgressColumns(std::optional<std::size_t> terminal, const char* columnsVariable)
{
    constexpr std::size_t kDefaultColumns = 80;
    constexpr std::size_t kMostColumns = 9999;
    if (terminal && *terminal > 0) {
        return *terminal;
    }
    if (columnsVariable == nullptr) {
        return kDefaultColumns;
    }
    const std::string_view text = columnsVariable;
    std::size_t columns = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || columns > kMostColumns) {
            return kDefaultColumns;
        }
        columns = columns * 10 + static_cast<std::size_t>(c - '0');
    }
    return columns >= 1 && columns <= kMostColumns ? columns : kDefaultColumns;
}

std::string IoErrorExplanation(IoCode code)
{
    if (code < 0) {
        return std::strerror(-code);
    }
    switch (code) {
    case kIoSharingViolation:
        return "the file is in use by another program, or is the point list itself";
    case kIoUnknownFileKind:
        return "a box script cannot be written to a file of this kind";
    case kIoDiskFull:
        return "no room left: the disk is full, or a quota or the file-size limit is reached";
    case kIoPipeClosed:
        return "the program reading the output has gone";
    default:
        return "";
    }
}

std::string ShownMessage(const RunFailure& failure)
{
    std::string explanation = IoErrorExplanation(failure.Code());
    if (explanation.empty()) {
        explanation = failure.SystemDescription();
    }
    // The message quotes the run's texts; the explanation is the program's
    // or the system's own words.
    if (explanation.empty()) {
        return ShownRunTextWithin(failure.Message(), kLongestShownMessage) +
               (TakesFullStop(failure.Message()) ? "." : "");
    }
    // The explanation is shown whole; the message shortened to fit beside it.
    const std::string explained = EscapeForTerminal(" (" + explanation + ")");
    const std::size_t room = kLongestShownMessage - std::min(explained.size(), kLongestShownMessage / 2);
    return ShownRunTextWithin(failure.Message(), room) + explained + ".";
}

std::string MessageLine(std::string_view name, std::uint64_t line, const RunFailure& failure)
{
    std::string text = EscapeForTerminal(name);
    if (line != 0) {
        text += ':';
        text += std::to_string(line);
    }
    text += ": ";
    text += ShownMessage(failure);
    return "csv2tav: " + BoundedMessage(text) + "\n";
}

std::string FailureLine(const RunFailure& failure, std::string_view pointListName, std::string_view boxScriptName)
{
    const std::string_view name = failure.File() == FailureFile::kBoxScript ? boxScriptName : pointListName;
    return MessageLine(name, failure.Line(), failure);
}

}  // namespace csvtotav
