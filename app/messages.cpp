#include "messages.h"

#include <cstring>

#include "failure_display.h"
#include "file_system.h"

namespace csvtotav {

namespace {

constexpr std::string_view kIoErrorPrefix = "I/O error ";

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

// Characters that show nothing, or reorder what follows them, so that a
// text holding them reads on screen as another: the byte-order mark, the
// zero-width ones and the bidirectional controls. All are three bytes long
// in UTF-8.
bool IsInvisible(char32_t c)
{
    return c == 0xFEFF || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The code point of a valid three-byte UTF-8 sequence.
char32_t ThreeByteCodePoint(std::string_view sequence)
{
    const auto byte = [&sequence](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(sequence[i]));
    };
    return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
}

// The code of an "I/O error N" message, the whole message being exactly
// that; false for any other message.
bool IoErrorCode(std::string_view message, long long& code)
{
    if (!message.starts_with(kIoErrorPrefix)) {
        return false;
    }
    std::string_view digits = message.substr(kIoErrorPrefix.size());
    const bool negative = digits.starts_with('-');
    if (negative) {
        digits.remove_prefix(1);
    }
    // A message code is 32 bits: ten digits at most.
    if (digits.empty() || digits.size() > 10) {
        return false;
    }
    long long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    code = negative ? -value : value;
    return true;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        const auto lead = static_cast<unsigned char>(text[0]);
        const bool control = (length == 1 && (lead < 0x20 || lead == 0x7F)) ||
                             (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0);
        if (length == 0 || control) {
            // A C1 control is escaped byte by byte, like an invalid byte.
            const std::size_t taken = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < taken; ++i) {
                AppendEscape(out, static_cast<unsigned char>(text[i]));
            }
            text.remove_prefix(taken);
            continue;
        }
        if (length == 3) {
            if (const char32_t c = ThreeByteCodePoint(text); IsInvisible(c)) {
                constexpr char kHex[] = "0123456789ABCDEF";
                out += "\\u{";
                for (int shift = 12; shift >= 0; shift -= 4) {
                    out += kHex[(c >> shift) & 0xF];
                }
                out += '}';
                text.remove_prefix(length);
                continue;
            }
        }
        out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

std::string IoErrorExplanation(std::string_view message)
{
    long long code = 0;
    if (!IoErrorCode(message, code)) {
        return "";
    }
    if (code < 0) {
        return std::strerror(static_cast<int>(-code));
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

std::string ShownMessage(std::string_view message, std::string_view description)
{
    std::string explanation = IoErrorExplanation(message);
    if (explanation.empty()) {
        explanation = description;
    }
    if (explanation.empty()) {
        return EscapeForTerminal(FailureDisplayText(message));
    }
    return EscapeForTerminal(std::string(message) + " (" + explanation + ").");
}

std::string MessageLine(std::string_view name, std::uint64_t line, std::string_view message,
                        std::string_view description)
{
    std::string text = "csv2tav: ";
    text += EscapeForTerminal(name);
    if (line != 0) {
        text += ':';
        text += std::to_string(line);
    }
    text += ": ";
    text += ShownMessage(message, description);
    text += '\n';
    return text;
}

std::string FailureLine(const RunFailure& failure, std::string_view pointListName, std::string_view boxScriptName)
{
    const std::string_view name = failure.File() == FailureFile::kBoxScript ? boxScriptName : pointListName;
    return MessageLine(name, failure.Line(), failure.Message(), failure.SystemDescription());
}

}  // namespace csvtotav
