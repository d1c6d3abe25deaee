#pragma once

#include <string>

namespace csvtotav {

// The decimal separator item of the user's numeric locale as the operating
// system gives it, or the empty text where no locale can be had. Reads the
// environment (LC_ALL, LC_NUMERIC, LANG) and leaves the process's global
// locale untouched.
std::string UserDecimalSeparatorItem();

}  // namespace csvtotav
