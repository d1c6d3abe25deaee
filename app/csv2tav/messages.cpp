#include "messages.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "console.h"
#include "failure_display.h"
#include "file_system.h"

namespace csvtotav {

namespace {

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
    const std::string shownName = EscapeNameForTerminal(name);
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
    std::string text = EscapeNameForTerminal(name);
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
