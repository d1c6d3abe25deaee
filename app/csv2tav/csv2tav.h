#pragma once

// csv2tav's run over its arguments, without the program's name (UTF-8 on
// Windows); each platform's entry point readies the process and calls it.
// Gives the exit status.

#include <string_view>
#include <vector>

namespace csvtotav {

int Csv2tav(const std::vector<std::string_view>& arguments);

}  // namespace csvtotav
