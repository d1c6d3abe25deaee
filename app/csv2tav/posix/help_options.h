#pragma once

// How csv2tav is asked for its help on POSIX systems.

#include <string_view>

namespace csvtotav {

// "/?" is a file name here.
inline constexpr bool kSlashQuestionMarkIsHelp = false;

// The usage text's line of the help options.
inline constexpr std::string_view kHelpOptionsLine = "  -h, --help              print this help\n";

}  // namespace csvtotav
