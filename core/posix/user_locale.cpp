#include "user_locale.h"

#include <cstdlib>
#include <string_view>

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

std::optional<MissingLocale> MissingNumericLocale()
{
    if (locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
        locale != static_cast<locale_t>(nullptr)) {
        freelocale(locale);
        return std::nullopt;
    }
    // The order newlocale reads them in; an empty one counts as unset.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            // The C locale's numbers use "." whatever its codeset, so "."
            // is what such a name asks for even where its files are missing
            // (C.UTF-8 in a tree of locales made for another processor).
            const std::string_view name = value;
            if (name == "C" || name == "POSIX" || name.starts_with("C.")) {
                return std::nullopt;
            }
            return MissingLocale{value, variable};
        }
    }
    return std::nullopt;
}

// Every UserDecimalSeparatorItem reads the environment afresh.
void FollowUserDefaultLocale() {}

// The layer's texts are in the locale's encoding already.
std::optional<std::string> RunTextFromUser(std::string_view text, std::string& /*refusal*/)
{
    return std::string(text);
}

}  // namespace csvtotav
