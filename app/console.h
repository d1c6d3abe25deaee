#pragma once

// What csv2tav needs of the operating system beyond the file layer: its
// arguments, its messages and the progress line on a terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace csvtotav {

#ifdef _WIN32
// Readies a console program on Windows and gives its arguments (without the
// program's name) in UTF-8, the encoding of the file layer's names, so that
// a name outside the ANSI code page arrives whole. Standard input, output
// and error then carry bytes as they are, as on other systems: no CR is
// added before an LF, and no byte 26 ends the input.
// Example: the wide argument L"p\u00fcnkte.csv" gives "p\xc3\xbcnkte.csv".
std::vector<std::string> StartConsoleProgram(int argc, wchar_t** argv);
#endif

// Writes the text to standard error: on a Windows console as UTF-8 through
// WriteConsoleW, so that every character shows as itself; to anything else
// (a file, a pipe, a POSIX terminal) byte for byte.
void WriteStandardError(std::string_view text);

// Whether standard error is a terminal that shows the progress line, which
// redraws itself with CR and the escape sequence ESC [ K. On Windows: a
// console (GetConsoleMode, not isatty, which is true for NUL as well), with
// virtual-terminal processing switched on here; false where it cannot be.
bool StandardErrorShowsProgress();

// The size of a regular file, or nothing for any other kind or a name that
// cannot be looked at. Names are UTF-8 on Windows.
std::optional<std::uint64_t> RegularFileSize(const std::string& name);

}  // namespace csvtotav
