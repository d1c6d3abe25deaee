#include "failure_display.h"

#include <exception>

#include "run_failure.h"

namespace csvtotav {

namespace {

// A byte that continues a UTF-8 character (10xxxxxx), so that no character
// starts there; a character has at most three of them.
constexpr bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
constexpr int kMostContinuationBytes = 3;

}  // namespace

bool TakesFullStop(std::string_view message)
{
    return !message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.');
}

std::string FailureDisplayText(std::string_view message)
{
    const bool fullStop = TakesFullStop(message);
    std::string text;
    if (message.size() <= kLongestShownMessage) {
        text = message;
    } else {
        // The start ends, and the end starts, where a character starts. In
        // a text of another code page those bytes are whole characters, and
        // at most three are given up.
        std::size_t startEnd = kShownMessageEnd;
        for (int step = 0; step < kMostContinuationBytes && IsContinuationByte(message[startEnd]); ++step) {
            --startEnd;
        }
        std::size_t endStart = message.size() - kShownMessageEnd;
        for (int step = 0; step < kMostContinuationBytes && IsContinuationByte(message[endStart]); ++step) {
            ++endStart;
        }
        text.reserve(kLongestShownMessage + 1);
        text.append(message.substr(0, startEnd));
        text.append(kElisionMark);
        text.append(message.substr(endStart));
    }
    if (fullStop) {
        text += '.';
    }
    return text;
}

FailureDisplay CurrentFailureDisplay()
{
    try {
        throw;
    } catch (const RunFailure& failure) {
        return {FailureDisplayText(failure.Message()), FailureSource::kRun};
    } catch (const std::exception& failure) {
        return {FailureDisplayText(failure.what()), FailureSource::kOther};
    } catch (...) {
        return {FailureDisplayText("Unexpected failure of an unknown kind"), FailureSource::kOther};
    }
}

}  // namespace csvtotav
