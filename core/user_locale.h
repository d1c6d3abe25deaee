#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace csvtotav {

// The decimal separator item of the user's locale as the operating system
// gives it, or the empty text where it gives none.
// On Windows: GetLocaleInfoA with LOCALE_SDECIMAL for the calling thread's
// locale (GetThreadLocale) into a buffer of one character and its
// terminator, so that a longer separator fails and gives the empty text.
// Elsewhere: the numeric locale the environment names (LC_ALL, LC_NUMERIC,
// LANG), read without touching the process's global locale.
std::string UserDecimalSeparatorItem();

// The locale the environment names for numbers, where it is not installed,
// so that UserDecimalSeparatorItem gives the empty text and "." is used
// without the user's say: its name and the variable that names it (the
// first set of LC_ALL, LC_NUMERIC and LANG). Nothing where the locale is
// installed, where none is named, where the C locale is named (its numbers
// use "." whatever its codeset), and on Windows, whose user locale always
// exists.
// Example: with only LANG=fr_FR set, on a system without that locale, gives
// {"fr_FR", "LANG"}.
struct MissingLocale {
    std::string name;
    std::string variable;
};
std::optional<MissingLocale> MissingNumericLocale();

// After the operating system announced a change of the user's settings:
// makes the calling thread's locale the user's default again, so that the
// next UserDecimalSeparatorItem reads the changed settings. On Windows a
// thread otherwise keeps the locale it had; elsewhere nothing is needed.
void FollowUserDefaultLocale();

// A text the user gave (typed into the window, or an argument of csv2tav:
// --color's, which goes into the script as it is, --size's, which a failure
// quotes, a --columns name, which is compared with the header, and the
// --field-separator and --decimal-separator bytes), in the
// encoding the programs take such texts (UTF-8 on Windows, the locale's
// elsewhere), in the 8-bit encoding of the run's texts: on Windows the ANSI
// code page (ToAnsiCodePage), in which the script and the point list are
// read, where a character the code page cannot hold gives nothing and
// `refusal` says why; elsewhere the text as it is.
std::optional<std::string> RunTextFromUser(std::string_view text, std::string& refusal);

}  // namespace csvtotav
