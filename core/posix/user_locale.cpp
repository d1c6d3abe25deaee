#include "user_locale.h"

#include <langinfo.h>
#include <locale.h>

namespace csvtotav {

std::string UserDecimalSeparatorItem()
{
    // The empty name makes newlocale consult LC_ALL, LC_NUMERIC and LANG in
    // that order, as setlocale would, but into a private locale object.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        return {};
    }
    const char* item = nl_langinfo_l(RADIXCHAR, locale);
    std::string result = item != nullptr ? item : "";
    freelocale(locale);
    return result;
}

// Every UserDecimalSeparatorItem reads the environment afresh.
void FollowUserDefaultLocale() {}

// The layer's texts are in the locale's encoding already.
std::optional<std::string> RunTextFromUser(std::string_view text, std::string& /*refusal*/)
{
    return std::string(text);
}

}  // namespace csvtotav
