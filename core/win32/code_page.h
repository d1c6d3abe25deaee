#pragma once

// The system's ANSI code page, in which the run's texts are on Windows.

#include <optional>
#include <string>
#include <string_view>

namespace csvtotav {

// A text the user gave, in UTF-8 as the programs take typed texts and
// arguments, in the system's ANSI code page (GetACP): the 8-bit text the run
// takes, and the one in which the application that runs the script reads it.
// Every character must have bytes of its own there. One without is never
// replaced (Windows' own conversion gives "?" or a look-alike: "o" for "ő"
// in code page 1252): then nothing is given, and `refusal` is a message, in
// UTF-8, that names the first such character and the text.
// Example: in code page 1252, "é€" gives the bytes E9 80; "aΩ" gives nothing
// and the refusal "'Ω' in 'aΩ' is not a character of the ANSI code page 1252".
std::optional<std::string> ToAnsiCodePage(std::string_view utf8, std::string& refusal);

// A text in UTF-8 in the ANSI code page, for a person to read from a file or
// a pipe, as Windows programs write redirected text; a character the code
// page lacks is written as its code point, \u{HHHH} (four to six upper-case
// hex digits), never as "?" or a look-alike, so that a file name outside the
// code page stays recognisable. Bytes that are not UTF-8 become U+FFFD first.
// Example: in code page 1252, "Grün тo" gives "Gr", FC, "n \u{0442}o".
std::string ToAnsiCodePageWithEscapes(std::string_view utf8);

}  // namespace csvtotav
