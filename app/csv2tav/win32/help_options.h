#pragma once

// How csv2tav is asked for its help on Windows.

#include <string_view>

namespace csvtotav {

// Windows programs print their help for "/?", which names no file there: "?"
// is no character of a file name.
inline constexpr bool kSlashQuestionMarkIsHelp = true;

// The usage text's line of the help options.
inline constexpr std::string_view kHelpOptionsLine = "  -h, --help, /?          print this help\n";

}  // namespace csvtotav
