#pragma once

// What csv2tav needs of the operating system beyond the file layer: its
// arguments, its messages and the progress line on a terminal.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace csvtotav {

// A text of the run (a point list's bytes, a header's names, the box size
// and colour texts) as a message shows it: in UTF-8, escaped as
// EscapeForTerminal escapes. Elsewhere EscapeForTerminal's own reading of
// the bytes. On Windows the run's texts are in the ANSI code page, and each
// character is read as the code page reads it, as the window shows it: a
// control character, or bytes the code page leaves undefined, are escaped
// byte for byte (\t, \xHH), a character that shows nothing by its code
// point, every other character is itself.
// Example: in code page 1252 the bytes "K", E9 give "Ké", ESC and 81 give
// "\x1B\x81".
std::string ShownRunText(std::string_view text);

// Writes the text, UTF-8, to standard error: on a Windows console through
// WriteConsoleW, so that every character shows as itself whatever the
// console's code page; to a Windows file or pipe in the ANSI code page
// (ToAnsiCodePageWithEscapes) and with CR LF line ends, as Windows programs
// write redirected text;
// elsewhere (a file, a pipe, a POSIX terminal) byte for byte.
void WriteStandardError(std::string_view text);

// The text with the system's line ends: on Windows every LF that no CR
// precedes becomes CR LF, as Windows programs end the lines of text they
// write to a file or a pipe (help, version, messages); elsewhere the text.
// Example: on Windows "a\nb\n" gives "a\r\nb\r\n".
std::string WithSystemLineEnds(std::string_view text);

// Whether standard error is a terminal that shows the progress line, which
// redraws itself with CR and the escape sequence ESC [ K. On Windows: a
// console (GetConsoleMode, not isatty, which is true for NUL as well), with
// virtual-terminal processing switched on here; false where it cannot be.
bool StandardErrorShowsProgress();

// The width in columns of the terminal (or Windows console) standard error
// shows, or nothing where it is none or cannot tell.
std::optional<std::size_t> StandardErrorColumns();

// The size of a regular file, or nothing for any other kind or a name that
// cannot be looked at. Names are UTF-8 on Windows.
std::optional<std::uint64_t> RegularFileSize(const std::string& name);

// The text an interrupt writes to standard error before the program ends,
// or none; the program sets it as it goes (during a run: its point list and
// that the script is incomplete).
std::atomic<const std::string*>& InterruptText();

// The name of a file an interrupt removes before the program ends, or none:
// a picture being written beside its name, which must not stay behind.
std::atomic<const std::string*>& InterruptRemoves();

// From now on an interrupt or a request to terminate writes InterruptText()
// and ends the process with 128 + the signal: 130 for Ctrl+C, 143 for
// termination. POSIX systems: SIGINT and SIGTERM, except where ignored (a
// background job of a shell without job control ignores SIGINT, and must go
// on ignoring it). Windows: the console's Ctrl+C, and Ctrl+Break, closing,
// logoff and shutdown as termination. The run does not close its files: a
// run blocked in a read of a terminal or a pipe would never look at a flag.
// The system closes them, once InterruptRemoves() is removed; the script
// keeps the blocks written so far, cut where the last one ended, and the
// bytes still in the writer's buffer are lost.
void EndOnInterrupt();

}  // namespace csvtotav
