#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace csvtotav {

// A message longer than this is shown by its start and its end: a message
// can quote a whole point list line, up to 64 MiB, and no one reads that.
inline constexpr std::size_t kLongestShownMessage = 240;

// Bytes kept at each end of a longer message, less at most three more so as
// not to cut a UTF-8 character in two; with kElisionMark between them the
// text shown stays within kLongestShownMessage (2 * 100 + 5 <= 240).
inline constexpr std::size_t kShownMessageEnd = 100;

// Stands for the bytes left out. The brackets mark it as no part of a quoted
// text, which may hold dots of its own.
inline constexpr std::string_view kElisionMark = "[...]";

// The text a failure is shown with: the message with "." appended when its
// last byte's code is above 46, the code of "." (a lead byte of a two-byte
// character counts, and is always above). An empty message stays empty. A
// message longer than kLongestShownMessage is shown as its first and last
// kShownMessageEnd bytes with kElisionMark between them; the full stop still
// follows the rule for its real last byte. The message itself is not changed.
// Example: "File not found" gives "File not found."; "Done." stays; "'" and
// 1000 digits 1 and "' is not a valid floating point value" give "'", 99
// digits, "[...]", 63 digits and "' is not a valid floating point value.".
std::string FailureDisplayText(std::string_view message);

// Whether FailureDisplayText appends "." to the message: its last byte's
// code is above 46.
bool TakesFullStop(std::string_view message);

// Where a shown failure's text comes from, which decides its encoding.
enum class FailureSource {
    kRun,    // a RunFailure: it quotes the run's texts, in the local code page
    kOther,  // any other failure: the program's own words, in UTF-8
};

struct FailureDisplay {
    std::string text;
    FailureSource source;
};

// The failure now being handled (call it only inside a catch block), as an
// error box shows it: FailureDisplayText of a RunFailure's whole Message
// (NUL bytes included), of any other std::exception's what(), and of
// "Unexpected failure of an unknown kind" for anything else thrown.
// Example: a thrown std::bad_alloc gives "std::bad_alloc." from kOther.
FailureDisplay CurrentFailureDisplay();

}  // namespace csvtotav
