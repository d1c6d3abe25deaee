#include "user_locale.h"

#include <windows.h>

namespace csvtotav {

std::string UserDecimalSeparatorItem()
{
    char item[2] = {};
    // The length with the terminator, or 0 for a failure: no such setting,
    // or one of two or more characters, which does not fit.
    const int length = GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, item, sizeof item);
    return length > 0 ? std::string(item) : std::string();
}

void FollowUserDefaultLocale() { SetThreadLocale(GetUserDefaultLCID()); }

}  // namespace csvtotav
