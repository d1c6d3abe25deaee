#pragma once

// Texts made safe to show: every byte of a name or of a text read from a
// point list shown so that it cannot steer a terminal or pass for another
// text. Shared by every front end's messages.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace csvtotav {

// The text with every byte that could steer a terminal written as an escape:
// control characters (bytes 0 to 31 and 127, and U+0080 to U+009F in UTF-8)
// and every byte that is not part of a valid UTF-8 sequence. Tab, LF and CR
// become \t, \n and \r, the others \xHH in upper-case hex, and a backslash
// is doubled, so that no byte of the text passes for an escape. Characters
// that show nothing, reorder the line or break it, so that a text holding
// them would look like another (IsInvisible), become \u{HHHH} (or
// \u{HHHHH}). Every other valid UTF-8 character stays as it is.
// Example: the bytes "a", 27, "[2J", the two bytes of "é" and 255 give the
// text a\x1B[2Jé\xFF; the byte-order mark and "12.5" give \u{FEFF}12.5;
// "C:\x" gives C:\\x.
std::string EscapeForTerminal(std::string_view text);

// A file name as messages show it: as EscapeForTerminal escapes it, but on
// Windows with its backslashes as they are. There "\" is the folder
// separator, which a doubling would only make look wrong, and no name holds
// a control character, so an escape cannot be mistaken for the name's own
// bytes; elsewhere a name may hold any byte but "/" and NUL.
// Example: on Windows "out\boxes.scr" gives out\boxes.scr, elsewhere
// out\\boxes.scr.
std::string EscapeNameForTerminal(std::string_view name);

// Whether a message shows the character as its code point: the characters
// Unicode's data marks Default_Ignorable_Code_Point or Bidi_Control, or
// gives the general category Cf (format), Zl or Zp (the line and paragraph
// separators). The table is generated at build time from Debian's
// unicode-data, of the version InvisibleCharactersUnicodeVersion gives.
// Example: U+200B (zero width space), U+3164 (Hangul filler) and U+FFF9
// (interlinear annotation anchor) are; "a" and U+00E9 are not.
bool IsInvisible(char32_t c);
std::string_view InvisibleCharactersUnicodeVersion();

// The length of the valid UTF-8 sequence at the start of `text`, or 0 where
// its first byte begins none (a stray continuation byte, an overlong form, a
// surrogate, a code point above U+10FFFF, or a sequence cut short). `text`
// is not empty.
std::size_t Utf8SequenceLength(std::string_view text);

// The code point of one valid UTF-8 sequence of one to four bytes.
char32_t CodePoint(std::string_view sequence);

// A shown text (EscapeForTerminal's, or a front end's reading of a text of
// the run) cut into what each character or escape shows as. Every backslash
// there starts an escape, since the text's own are doubled: \\, \t, \x1B or
// \u{FEFF}.
std::vector<std::string_view> ShownPieces(std::string_view shown);

}  // namespace csvtotav
