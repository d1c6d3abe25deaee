#pragma once

// What csv2tav's main does first on Windows.

#include <string>
#include <vector>

namespace csvtotav {

// Readies a console program on Windows and gives its arguments (without the
// program's name) in UTF-8, the encoding of the file layer's names, so that
// a name outside the ANSI code page arrives whole. Standard input, output
// and error then carry bytes as they are, as on other systems: no CR is
// added before an LF, and no byte 26 ends the input.
// Example: the wide argument L"p\u00fcnkte.csv" gives "p\xc3\xbcnkte.csv".
std::vector<std::string> StartConsoleProgram(int argc, wchar_t** argv);

}  // namespace csvtotav
