#pragma once

#include <string>

namespace csvtotav {

// The decimal separator item of the user's locale as the operating system
// gives it, or the empty text where it gives none.
// On Windows: GetLocaleInfoA with LOCALE_SDECIMAL for the calling thread's
// locale (GetThreadLocale) into a buffer of one character and its
// terminator, so that a longer separator fails and gives the empty text.
// Elsewhere: the numeric locale the environment names (LC_ALL, LC_NUMERIC,
// LANG), read without touching the process's global locale.
std::string UserDecimalSeparatorItem();

// After the operating system announced a change of the user's settings:
// makes the calling thread's locale the user's default again, so that the
// next UserDecimalSeparatorItem reads the changed settings. On Windows a
// thread otherwise keeps the locale it had; elsewhere nothing is needed.
void FollowUserDefaultLocale();

}  // namespace csvtotav
